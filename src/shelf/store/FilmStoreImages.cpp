// Edited images, image loading, thumbnails, compare marks and removal.
#include "shelf/store/FilmStore.h"

#include "foundation/PirkError.h"
#include "foundation/Png.h"
#include "shelf/ShelfLog.h"
#include "shelf/store/PosterFile.h"
#include "shelf/store/ShelfThumbnail.h"

namespace vq {

// Edits reach memory first and disk later: an update records the new size and revision in the
// index and leaves the picture in m_pendingImages, and a commit or flush then writes the poster
// file and drops that entry. Loads and thumbnails look at the pending picture before the disk, so
// they show the edit in the meantime. Updates, compare marks and removals change a copy of
// m_records, save it as the index and only then take it over, so a failed save leaves the records
// in memory as they were.
std::optional<qint64> FilmStore::updateImage(const QUuid& id, const QImage& image, std::optional<qint64> revision)
{
    settleArriving(id);  // the edit's picture must not be overwritten by the import's
    const int at = indexOf(id);
    if (at < 0 || !m_records[at].isImage()) {
        return std::nullopt;
    }
    QList<FilmRecord> next = m_records;
    // The non-const access detaches the copy, so m_records stays unchanged until the index is
    // written.
    FilmRecord& edited = next[at];
    edited.width = image.width();
    edited.height = image.height();
    // A revision passed in wins; otherwise the count goes up by one, from none to 1 or from 4 to
    // 5. A result below 1 is stored as none and returned as 0.
    const qint64 newRevision = revision.value_or(edited.revision.value_or(0) + 1);
    edited.revision = newRevision >= 1 ? std::optional<qint64>(newRevision) : std::nullopt;

    // Keep the earlier pending image until the index is written: a failed write must leave
    // the shelf showing what the record describes.
    const std::optional<QImage> previous = m_pendingImages.contains(id) ? std::optional(m_pendingImages.value(id)) : std::nullopt;
    m_pendingImages.insert(id, image);
    try {
        saveIndex(next);
    } catch (...) {
        qCWarning(lcShelf) << "the edited image of" << id << "was not recorded: the index could not be written";
        if (previous) {
            m_pendingImages.insert(id, *previous);
        } else {
            m_pendingImages.remove(id);
        }
        throw;
    }
    m_records = next;
    return edited.revision.value_or(0);
}

FilmStore::AppendOutcome FilmStore::insertPending(const FilmRecord& record, const QImage& image)
{
    // The picture is pending before the record goes in, because no poster file is written here and
    // a load right after the insert must find it.
    m_pendingImages.insert(record.id, image);
    try {
        return insert(record);
    } catch (...) {
        m_pendingImages.remove(record.id);
        throw;
    }
}

void FilmStore::commitEncodedImage(const QUuid& id, const QImage& image, const QByteArray& png)
{
    const auto pending = m_pendingImages.constFind(id);
    // Another image object means a newer edit arrived; its own commit will write it.
    if (pending == m_pendingImages.cend() || pending->cacheKey() != image.cacheKey()) {
        return;
    }
    const FilmRecord* target = record(id);
    if (!target || !target->isImage()) {
        m_pendingImages.remove(id);
        return;
    }
    // The entry goes only after the write: if writing throws, the edit is still pending and a
    // later flush can try again.
    writePoster(*target, png);
    m_pendingImages.remove(id);
}

// Encodes and writes the edit on the spot, for callers about to read or give up the poster file.
// Without a pending edit it does nothing; a failed write throws and keeps the edit pending.
void FilmStore::flushPendingImage(const QUuid& id)
{
    const auto pending = m_pendingImages.constFind(id);
    if (pending == m_pendingImages.cend()) {
        return;
    }
    const FilmRecord* target = record(id);
    if (!target || !target->isImage()) {
        m_pendingImages.remove(id);
        return;
    }
    writePoster(*target, pngData(*pending));
    m_pendingImages.remove(id);
}

QImage FilmStore::loadImage(const QUuid& id)
{
    settleArriving(id);
    if (const auto pending = m_pendingImages.constFind(id); pending != m_pendingImages.cend()) {
        return *pending;
    }
    const FilmRecord* target = record(id);
    if (!target || !target->isImage()) {
        return {};
    }
    return readPosterImage(filePath(target->posterFileName()));
}

QImage FilmStore::thumbnail(const QUuid& id)
{
    settleArriving(id);
    if (const auto pending = m_pendingImages.constFind(id); pending != m_pendingImages.cend()) {
        return makeShelfThumbnail(*pending);
    }
    // Unlike loadImage, this serves videos and files as well, since their imports store a poster
    // too.
    const FilmRecord* target = record(id);
    if (!target) {
        return {};
    }
    return readPosterThumbnail(filePath(target->posterFileName()), posterThumbnailPlan(*target));
}

void FilmStore::markCompared(const QList<QUuid>& ids)
{
    const QSet<QUuid> wanted(ids.begin(), ids.end());
    if (wanted.isEmpty()) {
        return;
    }
    QList<FilmRecord> next = m_records;
    bool changed = false;
    for (FilmRecord& candidate : next) {
        if (wanted.contains(candidate.id) && candidate.isImage() && candidate.compared != true) {
            candidate.compared = true;
            changed = true;
        }
    }
    // Marking the same pictures again costs no index write.
    if (!changed) {
        return;
    }
    saveIndex(next);
    m_records = next;
}

void FilmStore::remove(const QUuid& id)
{
    try {
        flushPendingImage(id);
    } catch (const PirkError& error) {
        qCWarning(lcShelf) << "an unwritten edit of" << id << "goes with its record:" << error.message();
    }
    const int at = indexOf(id);
    if (at < 0) {
        return;
    }
    QList<FilmRecord> next = m_records;
    next.removeAt(at);
    // The index drops the record before the sweep looks for files without an owner; if this save
    // throws, the record and its files both stay.
    saveIndex(next);
    m_records = next;
    keepPendingImagesOf(m_records);
    try {
        pruneOrphans();
    } catch (const PirkError& error) {
        qCWarning(lcShelf) << "the orphan sweep failed; it runs again at the next change:" << error.message();
    }
}

} // namespace vq
