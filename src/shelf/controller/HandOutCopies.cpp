/*
 * Makes and keeps the copies of shelf items that are handed to other programs. Both ways in, the
 * blocking fileFor and the asynchronous request, go through prepare, which plans the hand-out,
 * looks for a copy at hand and makes room, and then through copy, which does the file work. Copies
 * are found by record and revision, so an edited record gets a new one. The main thread and the
 * pool's worker share the table of copies under one mutex, which is not held while a file is being
 * copied.
 */
#include "shelf/controller/HandOutCopies.h"

#include "foundation/Localized.h"
#include "foundation/PirkError.h"
#include "shelf/ShelfLog.h"
#include "shelf/store/FileSystem.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QPointer>
#include <QStorageInfo>

#include <algorithm>

namespace vq::shelf {

namespace {

// A folder counts as the sum of the files below it, hidden ones included: files of 3 and 5 bytes
// at different depths give 8. A link to a folder is not walked.
qint64 sizeOf(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isDir() || info.isSymLink()) {
        return info.size();
    }
    qint64 total = 0;
    QDirIterator it(path, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        total += it.fileInfo().size();
    }
    return total;
}

} // namespace

QString HandOutCopies::tooLargeText()
{
    return foundation::localized(QStringLiteral("文件太大，无法交给其他程序"));
}

HandOutCopies::HandOutCopies(FilmStore& store, qint64 cap, QObject* parent)
    : QObject(parent), m_store(store), m_cap(cap)
{
    m_pool.setMaxThreadCount(1); // one copy at a time: a second ask for the same file finds it
}

// The worker must finish first: a copy it added after removeAll would stay on disk, and it uses
// this object's members.
HandOutCopies::~HandOutCopies()
{
    m_pool.waitForDone();
    removeAll();
}

// Finding a copy also marks it as the latest used, which puts it last in line when makeRoom looks
// for something to remove.
std::optional<QString> HandOutCopies::held(const Key& key)
{
    const std::lock_guard lock(m_mutex);
    const auto found = m_copies.find(key);
    if (found == m_copies.end()) {
        return std::nullopt;
    }
    if (!QFileInfo::exists(found->file)) { // taken away by a program it was handed to
        removeCopy(*found);
        m_copies.erase(found);
        return std::nullopt;
    }
    found->lastUse = ++m_uses;
    return found->file;
}

HandOutCopies::Job HandOutCopies::prepare(const QUuid& id)
{
    Job job;
    job.plan = m_store.planHandOut(id); // flushes an edit still on its way; throws when gone
    if (job.plan.source.isEmpty()) {
        job.ready = job.plan.target;
        return job;
    }
    job.key = Key{id, m_store.record(id)->revision.value_or(0)};
    // Looked up before makeRoom, so handing out an existing copy pushes out no other.
    if ((job.ready = held(job.key))) {
        return job;
    }
    job.bytes = sizeOf(job.plan.source);
    makeRoom(job.key, job.bytes, job.plan.outbox);
    return job;
}

// Removes the least recently used copies until the new item fits. With a cap of 1000, copies of
// 200 and 400 and an item of 500, the total would be 1100; dropping the 200, if it is the older,
// gives 900 and ends the loop.
void HandOutCopies::makeRoom(const Key& key, qint64 bytes, const QString& outbox)
{
    const std::lock_guard lock(m_mutex);
    qint64 held = 0;
    for (const Copy& copy : std::as_const(m_copies)) {
        held += copy.bytes;
    }
    // What the folder's file system has free counts the copies already made as free too.
    const QStorageInfo storage(QFileInfo(outbox).absolutePath());
    qint64 cap = m_cap;
    if (storage.isValid() && storage.bytesAvailable() >= 0) {
        // With 300 bytes free and 600 in copies, the limit is 450. Leaving out the 600 would give
        // 150 and shrink the limit with each copy made.
        cap = std::min(cap, (storage.bytesAvailable() + held) / 2);
    }
    // Checked before the loop, so an item that cannot fit costs no existing copy.
    if (bytes > cap) {
        qCWarning(lcShelf) << "an item of" << bytes << "bytes is over the hand-out folder's cap of" << cap;
        throw foundation::PirkError(tooLargeText());
    }
    while (held + bytes > cap && !m_copies.isEmpty()) {
        auto oldest = m_copies.end();
        for (auto it = m_copies.begin(); it != m_copies.end(); ++it) {
            if (!(it.key() == key) && (oldest == m_copies.end() || it->lastUse < oldest->lastUse)) {
                oldest = it;
            }
        }
        if (oldest == m_copies.end()) {
            break;
        }
        held -= oldest->bytes;
        removeCopy(*oldest);
        m_copies.erase(oldest);
    }
}

QString HandOutCopies::copy(const Job& job)
{
    {
        const std::lock_guard lock(m_mutex);
        const auto found = m_copies.constFind(job.key);
        if (found != m_copies.cend() && QFileInfo::exists(found->file)) {
            return found->file; // an earlier ask made it meanwhile
        }
    }
    // Runs without the lock, so a long copy does not block lookups on the main thread.
    const QString file = FilmStore::makeHandOut(job.plan);
    const std::lock_guard lock(m_mutex);
    if (const auto former = m_copies.constFind(job.key); former != m_copies.cend()) {
        removeCopy(*former);
    }
    // The size recorded is the source's, measured in prepare. Without a holder folder, the file
    // itself is what gets removed later.
    m_copies.insert(job.key, Copy{file, job.plan.holder.value_or(file), job.bytes, ++m_uses});
    return file;
}

// Blocks until the pool is idle, then copies on the calling thread.
QString HandOutCopies::fileFor(const QUuid& id)
{
    m_pool.waitForDone(); // a copy on its way for this record lands first
    const Job job = prepare(id);
    return job.ready ? *job.ready : copy(job);
}

// When planning fails or a file is ready, done runs before this returns; callers must be prepared
// for both orders.
void HandOutCopies::request(const QUuid& id, std::function<void(std::optional<QString>, QString)> done)
{
    Job job;
    try {
        job = prepare(id);
    } catch (const foundation::PirkError& error) {
        done(std::nullopt, error.message());
        return;
    }
    if (job.ready) {
        done(job.ready, QString());
        return;
    }
    m_pool.start([this, job, done = std::move(done)] {
        std::optional<QString> file;
        QString error;
        try {
            file = copy(job);
        } catch (const foundation::PirkError& failure) {
            error = failure.message();
        }
        // Queued to this object: dropped once the copies are gone.
        QMetaObject::invokeMethod(
            this, [done, file, error] { done(file, error); }, Qt::QueuedConnection);
    });
}

// A record now at revision 4 loses its copy of revision 3, unless its ID is in alsoKept, which
// protects every revision.
void HandOutCopies::retainOnly(const QList<FilmRecord>& records, const QSet<QUuid>& alsoKept)
{
    QSet<Key> current;
    for (const FilmRecord& record : records) {
        current.insert(Key{record.id, record.revision.value_or(0)});
    }
    const std::lock_guard lock(m_mutex);
    for (auto it = m_copies.begin(); it != m_copies.end();) {
        if (current.contains(it.key()) || alsoKept.contains(it.key().id)) {
            ++it;
        } else {
            removeCopy(*it);
            it = m_copies.erase(it);
        }
    }
}

void HandOutCopies::removeAll()
{
    const std::lock_guard lock(m_mutex);
    for (const Copy& copy : std::as_const(m_copies)) {
        removeCopy(copy);
    }
    m_copies.clear();
}

qint64 HandOutCopies::bytesHeld() const
{
    const std::lock_guard lock(m_mutex);
    qint64 total = 0;
    for (const Copy& copy : m_copies) {
        total += copy.bytes;
    }
    return total;
}

qsizetype HandOutCopies::copiesHeld() const
{
    const std::lock_guard lock(m_mutex);
    return m_copies.size();
}

// A failed removal is only logged. The callers drop or replace the entry regardless, so the
// leftover no longer counts towards the cap.
void HandOutCopies::removeCopy(const Copy& copy)
{
    if (!removeItem(copy.removable)) {
        qCWarning(lcShelf) << "a handed-out copy could not be removed:" << copy.removable;
    }
}

} // namespace vq::shelf
