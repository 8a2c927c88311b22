// Discard with undo: hard links keep a discarded batch's files in a staging folder.
#include "shelf/store/FilmStore.h"

#include "foundation/PirkError.h"
#include "shelf/ShelfLog.h"
#include "shelf/store/FileNames.h"
#include "shelf/store/FileSystem.h"
#include "shelf/store/ReferenceDate.h"

#include <QHash>

namespace vq {

namespace {

// Links made for one operation, undone together when the operation fails.
class LinkSet {
public:
    void link(const QString& from, const QString& to)
    {
        try {
            hardLink(from, to);
        } catch (const PirkError&) {
            // The file may still stand there when an earlier sweep failed: then it is already
            // the staged file itself and nothing needs linking.
            if (isSameFile(from, to)) {
                return;
            }
            throw;
        }
        m_made.append(to);
    }
    void rollBack()
    {
        for (const QString& path : std::as_const(m_made)) {
            removeItem(path);
        }
        m_made.clear();
    }

private:
    QStringList m_made;
};

} // namespace

int FilmStore::discard(const QSet<QUuid>& ids)
{
    for (const QUuid& id : ids) {
        settleArriving(id);  // the batch keeps the records' files for an undo
    }
    for (const QUuid& id : ids) {
        try {
            flushPendingImage(id);
        } catch (const PirkError& error) {
            // The record leaves with its older poster; the edit stays pending for an undo.
            qCWarning(lcShelf) << "the edit of" << id << "stays unwritten while it is discarded:" << error.message();
        }
    }
    QList<FilmRecord> leaving;
    QList<FilmRecord> remaining;
    QList<QUuid> order;
    for (const FilmRecord& candidate : std::as_const(m_records)) {
        (ids.contains(candidate.id) ? leaving : remaining).append(candidate);
        order.append(candidate.id);
    }
    if (leaving.isEmpty()) {
        return 0;
    }

    const QString staging = filePath(QStringLiteral(".discard-") + uuidText(QUuid::createUuid()));
    makeFolder(staging, 0700);
    try {
        for (const FilmRecord& record : std::as_const(leaving)) {
            for (const QString& name : record.storedFileNames()) {
                hardLink(filePath(name), staging + u'/' + name);
            }
        }
        // The staged links are the batch's only names once the sweep takes the originals: they
        // reach the disk before the index that lets it.
        saveIndex(remaining, {staging});
    } catch (...) {
        removeItem(staging);
        throw;
    }
    purgeDiscarded();
    m_records = remaining;
    m_discarded = DiscardedBatch{leaving, order, staging};
    m_discardUndoExpiresAt = referenceDateNow() + kUndoWindow;
    try {
        pruneOrphans();
    } catch (const PirkError& error) {
        qCWarning(lcShelf) << "the orphan sweep failed; it runs again at the next change:" << error.message();
    }
    return static_cast<int>(leaving.size());
}

bool FilmStore::canUndoDiscard() const
{
    if (!m_discarded) {
        return false;
    }
    return !m_discardUndoExpiresAt || referenceDateNow() < *m_discardUndoExpiresAt;
}

bool FilmStore::finalizeExpiredDiscard(double date)
{
    if (!m_discarded || !m_discardUndoExpiresAt || date < *m_discardUndoExpiresAt) {
        return false;
    }
    purgeDiscarded();
    return true;
}

void FilmStore::purgeDiscarded()
{
    if (m_discarded) {
        removeItem(m_discarded->directory);
    }
    m_discarded.reset();
    m_discardUndoExpiresAt.reset();
    // Edits that could not be written before their record was discarded go with the batch.
    keepPendingImagesOf(m_records);
}

int FilmStore::undoDiscard()
{
    if (!m_discarded) {
        return 0;
    }
    const DiscardedBatch& batch = *m_discarded;
    const QSet<QUuid> before(batch.order.begin(), batch.order.end());

    QList<FilmRecord> next;
    QSet<QUuid> current;
    for (const FilmRecord& record : std::as_const(m_records)) {
        current.insert(record.id);
        if (!before.contains(record.id)) {
            next.append(record);  // added since the discard: ahead of the batch on equal dates
        }
    }
    // Records that stayed keep their current version (edits made since win).
    QHash<QUuid, FilmRecord> byId;
    for (const FilmRecord& record : batch.records) {
        byId.insert(record.id, record);
    }
    for (const FilmRecord& record : std::as_const(m_records)) {
        byId.insert(record.id, record);
    }
    for (const QUuid& id : batch.order) {
        if (const auto found = byId.constFind(id); found != byId.cend()) {
            next.append(*found);
        }
    }
    // In the order an opening gives them, as insert keeps it; the oldest go past ten.
    sortNewestFirst(next);
    if (next.size() > kCapacity) {
        next.resize(kCapacity);
    }

    LinkSet links;
    int restored = 0;
    try {
        for (const FilmRecord& record : std::as_const(next)) {
            if (current.contains(record.id)) {
                continue;
            }
            ++restored;
            for (const QString& name : record.storedFileNames()) {
                links.link(batch.directory + u'/' + name, filePath(name));
            }
        }
        saveIndex(next);
    } catch (...) {
        links.rollBack();
        throw;
    }
    m_records = next;
    // The staged files are the only copy of the restored records until the index naming their
    // links is on disk: a crash before that would sweep the links as unowned.
    const QString staging = batch.directory;
    m_discarded.reset();
    m_discardUndoExpiresAt.reset();
    keepPendingImagesOf(m_records);
    removeOnceIndexDurable(staging);
    try {
        pruneOrphans();
    } catch (const PirkError& error) {
        qCWarning(lcShelf) << "the orphan sweep failed; it runs again at the next change:" << error.message();
    }
    return restored;
}

} // namespace vq
