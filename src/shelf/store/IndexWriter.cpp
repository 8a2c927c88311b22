/*
 * Passes indexes from the submitting thread to one worker thread through m_queue. submit writes
 * the temporary file and queues a Job; run moves it to m_writing, commits it with the mutex
 * released, and records the result in m_onDisk or m_failed. m_wake rouses the worker, m_settled
 * rouses flush, which waits for an idle worker and then retries a failed job on its own thread.
 */
#include "shelf/store/IndexWriter.h"

#include "foundation/PirkError.h"
#include "shelf/ShelfLog.h"
#include "shelf/store/FileSystem.h"

#include <QRegularExpression>

namespace vq::shelf {

IndexWriter::IndexWriter(QString indexPath, std::function<void()> settled)
    : m_path(std::move(indexPath)), m_settledHandler(std::move(settled))
{
    // Started in the body, when every member that run uses has been initialised.
    m_thread = std::thread([this] { run(); });
}

IndexWriter::~IndexWriter()
{
    flush();
    {
        // Set under the mutex, so the change cannot fall between the worker's check of m_stop and
        // its wait, where the wake would be lost.
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

namespace {

// The sequence number goes into the temporary file's name with a fixed width, so that the
// newest left behind can be told at the next opening.
QString sequencedLabel(quint64 sequence)
{
    // Sequence 42 gives "index-0000000000000042.json", the 16 digits that pendingSequenceOf
    // expects.
    return QStringLiteral("index-%1.json").arg(sequence, 16, 10, QChar(u'0'));
}

} // namespace

std::optional<quint64> IndexWriter::pendingSequenceOf(const QString& fileName)
{
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QRegularExpression::escape(QLatin1String(kPartialFilePrefix))
                                            + QStringLiteral("[0-9a-f]{32}-index-([0-9]{16})\\.json")));
    const QRegularExpressionMatch match = pattern.match(fileName);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    // Sixteen decimal digits always fit in 64 bits, so the conversion cannot overflow.
    return match.captured(1).toULongLong();
}

void IndexWriter::continueAfter(quint64 after)
{
    std::lock_guard lock(m_mutex);
    // The numbers only move forward: with 5 submitted, continueAfter(3) changes nothing and
    // continueAfter(9) makes the next one 10.
    m_submitted = std::max(m_submitted, after);
    m_durable = std::max(m_durable, after);
}

quint64 IndexWriter::submittedSequence() const
{
    std::lock_guard lock(m_mutex);
    return m_submitted;
}

quint64 IndexWriter::durableSequence() const
{
    std::lock_guard lock(m_mutex);
    return m_durable;
}

void IndexWriter::submit(const QByteArray& data, QSet<QString> names, QStringList flushFirst)
{
    // Only the main thread hands over, so the number cannot be taken twice.
    const quint64 sequence = submittedSequence() + 1;
    // Written before the lock is taken, so queries and the worker do not wait for it. If it
    // throws, m_submitted is unchanged and the next submit uses the same number. The job keeps
    // data as well, for the retry in flush.
    Job job{sequence, writeTemporaryBeside(m_path, data, 0600, sequencedLabel(sequence)), data, std::move(names),
            std::move(flushFirst)};
    {
        std::lock_guard lock(m_mutex);
        m_submitted = sequence;
        m_queue.push_back(std::move(job));
    }
    m_wake.notify_all();
}

void IndexWriter::writeNow(const QByteArray& data, QSet<QString> names)
{
    // An older index still queued would otherwise replace this one afterwards. The result is not
    // needed, since the write below supersedes an index that failed.
    flush();
    writeFileAtomically(m_path, data, 0600);
    std::lock_guard lock(m_mutex);
    m_onDisk = std::move(names);
    m_failed.reset();
    m_durable = m_submitted;
}

bool IndexWriter::flush()
{
    std::optional<Job> failed;
    {
        std::unique_lock lock(m_mutex);
        m_settled.wait(lock, [this] { return m_queue.empty() && !m_writing; });
        failed = std::move(m_failed);
        // Moving from an optional leaves it engaged; without the reset, failed() would go on
        // reporting true.
        m_failed.reset();
    }
    if (!failed) {
        return true;
    }
    try {
        writeFileAtomically(m_path, failed->data, 0600);
    } catch (const foundation::PirkError& error) {
        qCWarning(lcShelf) << "the shelf index could not be written, again:" << error.message();
        std::lock_guard lock(m_mutex);
        m_failed = std::move(failed);
        return false;
    }
    std::lock_guard lock(m_mutex);
    m_onDisk = std::move(failed->names);
    m_durable = m_submitted;
    return true;
}

QSet<QString> IndexWriter::heldNames() const
{
    std::lock_guard lock(m_mutex);
    // A name counts while any index that is, or may yet be, on disk holds it. With {a} on disk and
    // {b} queued, both are held; a failed index counts because flush may still write it.
    QSet<QString> held = m_onDisk;
    if (m_writing) {
        held.unite(m_writing->names);
    }
    for (const Job& job : m_queue) {
        held.unite(job.names);
    }
    if (m_failed) {
        held.unite(m_failed->names);
    }
    return held;
}

int IndexWriter::pending() const
{
    std::lock_guard lock(m_mutex);
    return static_cast<int>(m_queue.size()) + (m_writing ? 1 : 0);
}

bool IndexWriter::failed() const
{
    std::lock_guard lock(m_mutex);
    // A failure with another index behind it is not reported, as that one may still succeed.
    return m_failed.has_value() && m_queue.empty() && !m_writing;
}

void IndexWriter::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        // The queue is tested after the wait, not m_stop, so jobs queued before a stop are still
        // finished.
        m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
        if (m_queue.empty()) {
            return; // stopping, with nothing left
        }
        m_writing = std::move(m_queue.front());
        m_queue.pop_front();
        // Disk work runs unlocked so that submit and the queries need not wait for it. m_writing
        // can be read here without the mutex because this thread alone changes it.
        lock.unlock();
        std::optional<foundation::PirkError> error;
        for (const QString& folder : std::as_const(m_writing->flushFirst)) {
            if (!syncFolder(folder)) {
                qCWarning(lcShelf) << "the folder" << folder << "could not be flushed before the shelf index";
            }
        }
        try {
            commitTemporary(m_writing->temporary, m_path);
        } catch (const foundation::PirkError& e) {
            error = e;
        }
        lock.lock();
        if (error) {
            // The store's state is already the new one: the next index holds it too, and a flush
            // tries this one again when none follows.
            qCWarning(lcShelf) << "the shelf index could not be put in place:" << error->message();
            m_failed = std::move(m_writing);
        } else {
            m_onDisk = std::move(m_writing->names);
            m_durable = m_writing->sequence;
            // This index is newer than one that failed before it, so nothing is left to retry.
            m_failed.reset();
        }
        // Still engaged after the moves above; without the reset flush would wait forever.
        m_writing.reset();
        // The handler runs unlocked, so it may call pending() or failed(), which take the same
        // non-recursive mutex.
        lock.unlock();
        if (m_settledHandler) {
            m_settledHandler();
        }
        m_settled.notify_all();
        lock.lock();
    }
}

} // namespace vq::shelf
