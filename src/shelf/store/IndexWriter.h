#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace vq::shelf {

// Puts the store's index in place off the main thread. The caller writes each new index to a
// hidden temporary file (no flush: that part is quick and reports a full disk at once); one
// worker then flushes it, renames it over the index and flushes the folder, in the order the
// indexes were handed over, so an earlier state never replaces a later one. A crash leaves a
// whole index, old or new. The names an index holds stay protected from deletion until a later
// index has replaced it on disk.
//
// A state handed over counts as kept: a process killed before the worker put it in place leaves
// its temporary file whole, named with the state's sequence number (pendingSequenceOf), and the
// next opening adopts the newest such file that decodes.
class IndexWriter {
public:
    // settled is called on the worker thread each time an index is in place, or failed.
    explicit IndexWriter(QString indexPath, std::function<void()> settled = {});
    IndexWriter(const IndexWriter&) = delete;
    IndexWriter& operator=(const IndexWriter&) = delete;
    // Waits for everything handed over (see flush).
    ~IndexWriter();

    // Main thread. Writes data beside the index and queues it to replace the index; names are
    // the files it holds. The folders in flushFirst are flushed before the index is put in place
    // (new links the index relies on). Throws PirkError with nothing queued when the file cannot
    // be written.
    void submit(const QByteArray& data, QSet<QString> names, QStringList flushFirst = {});
    // Writes data in place now, after everything queued. Throws PirkError.
    void writeNow(const QByteArray& data, QSet<QString> names);
    // Waits until every index handed over is in place. When the newest could not be put in place
    // it is written once more here; false when that fails too (the error is logged).
    bool flush();
    // The files held by the index on disk and by those still queued.
    QSet<QString> heldNames() const;
    // Indexes handed over and not yet in place (or failed).
    int pending() const;
    // The newest index handed over could not be put in place, and none is on its way.
    bool failed() const;

    // Each index handed over gets the next sequence number; the first is after + 1.
    void continueAfter(quint64 after);
    // The sequence number of the newest index handed over, and of the newest in place (flushed
    // with its folder). Equal once nothing is on its way.
    quint64 submittedSequence() const;
    quint64 durableSequence() const;
    // The sequence number in the name of a temporary index file a killed process left, or
    // nullopt for any other name.
    static std::optional<quint64> pendingSequenceOf(const QString& fileName);

private:
    struct Job {
        quint64 sequence = 0;
        QString temporary;
        QByteArray data;
        QSet<QString> names;
        QStringList flushFirst;
    };
    void run();

    const QString m_path;
    // Set before the worker starts, read by it only.
    const std::function<void()> m_settledHandler;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_settled;
    std::deque<Job> m_queue;
    std::optional<Job> m_writing;
    std::optional<Job> m_failed; // the newest index when it could not be put in place
    QSet<QString> m_onDisk;
    quint64 m_submitted = 0;
    quint64 m_durable = 0;
    bool m_stop = false;
    std::thread m_thread;
};

} // namespace vq::shelf
