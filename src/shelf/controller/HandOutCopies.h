#pragma once

#include "shelf/store/FilmRecord.h"
#include "shelf/store/FilmStore.h"

#include <QHash>
#include <QSet>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <functional>
#include <mutex>
#include <optional>

namespace vq::shelf {

// The files the shelf hands to other programs (a copied file, a drag-out, a file opened in its
// application). The private temporary folder is usually in memory, so a record gets one copy
// per revision, reused by every later hand-out, made off the main thread where the caller can
// wait, removed when the record or its revision goes and when the shelf closes, and the folder
// is held under a cap: older copies of other records make room, and an item larger than the cap
// is refused rather than filling the memory. Items kept by reference are handed out as they are.
class HandOutCopies : public QObject {
    Q_OBJECT
public:
    // At most 1 GiB, and at most half of what the folder's file system has free.
    static constexpr qint64 kDefaultCap = qint64(1) << 30;

    // The refusal of an item larger than the cap.
    static QString tooLargeText();

    explicit HandOutCopies(FilmStore& store, qint64 cap = kDefaultCap, QObject* parent = nullptr);
    ~HandOutCopies() override;

    // The record's file, made now when it is missing. Throws PirkError.
    QString fileFor(const QUuid& id);
    // The same, with the copy made off the main thread; done runs on the main thread with the
    // file, or with the error's text, unless the copies are gone by then.
    void request(const QUuid& id, std::function<void(std::optional<QString> file, QString error)> done);
    // Removes the copies of records not in the list, and those of a former revision, except the
    // copies of the records in alsoKept (a drag-out still carrying one).
    void retainOnly(const QList<FilmRecord>& records, const QSet<QUuid>& alsoKept = {});
    void removeAll();

    qint64 bytesHeld() const;
    qsizetype copiesHeld() const;

private:
    struct Key {
        QUuid id;
        qint64 revision = 0;
        bool operator==(const Key&) const = default;
    };
    friend size_t qHash(const Key& key, size_t seed) { return qHashMulti(seed, key.id, key.revision); }
    struct Copy {
        QString file;
        QString removable; // the file, or the folder of its own that holds it
        qint64 bytes = 0;
        quint64 lastUse = 0;
    };
    struct Job {
        Key key;
        FilmStore::HandOutPlan plan;
        qint64 bytes = 0;
        std::optional<QString> ready; // a copy at hand, or the item kept by reference
    };

    // On the main thread: what to copy, with room made for it. Throws PirkError.
    Job prepare(const QUuid& id);
    std::optional<QString> held(const Key& key);
    void makeRoom(const Key& key, qint64 bytes, const QString& outbox);
    // On any thread: the copy, kept under its key. Throws PirkError.
    QString copy(const Job& job);
    static void removeCopy(const Copy& copy);

    FilmStore& m_store;
    const qint64 m_cap;
    QThreadPool m_pool;
    mutable std::mutex m_mutex; // m_copies: workers add what they copied
    QHash<Key, Copy> m_copies;
    quint64 m_uses = 0;
};

} // namespace vq::shelf
