/*
 * Serves card thumbnails from a memory cache keyed by record id, falling back to the small kept
 * files and then to the poster. One path answers on the spot; the other starts a pool job whose
 * result comes back through loaded(), which fills the cache and emits arrived(). Entries carry the
 * record's revision, so an edit turns the old entry into a miss. m_loading stops a second load of
 * a revision already under way, and m_generation makes results started before a purge count for
 * nothing.
 */
#include "shelf/controller/ShelfThumbnails.h"

#include "shelf/ShelfLog.h"
#include "shelf/controller/ThumbnailPool.h"
#include "shelf/store/FilmStore.h"
#include "shelf/store/PosterFile.h"
#include "shelf/store/ShelfThumbnail.h"

#include <QFutureWatcher>
#include <QtConcurrent>

namespace vq::shelf {
namespace {

// A record without a revision counts as 0. ThumbnailFiles::sweep uses the same default, and the
// two must agree, or the sweep would remove files that are still wanted.
qint64 revisionOf(const FilmRecord& record)
{
    return record.revision.value_or(0);
}

} // namespace

ShelfThumbnails::ShelfThumbnails(FilmStore& store, QObject* parent)
    : QObject(parent), m_store(store), m_files(store.folder() + QStringLiteral("/.thumbnails"))
{
}

ShelfThumbnails::~ShelfThumbnails()
{
    // Writes and sweeps still queued are abandoned; one in progress ends first.
    m_gate.close();
}

void ShelfThumbnails::inBackground(std::function<void()> work)
{
    // The job captures the gate and the work by value and not this object, because it may start
    // after the object is gone.
    thumbnailPool().start([gate = m_gate, work = std::move(work)] { gate.run(work); });
}

QImage ShelfThumbnails::thumbnail(const QUuid& id)
{
    const FilmRecord* record = m_store.record(id);
    if (!record) {
        return {};
    }
    // An entry of another revision is a miss: once a record goes from revision 3 to 4, the picture
    // of 3 is passed over and then replaced below.
    if (const auto cached = m_cache.constFind(id);
        cached != m_cache.cend() && cached->revision == revisionOf(*record)) {
        return cached->image;
    }
    // The kept thumbnail file is a few kilobytes; the poster is a whole capture.
    QImage image = m_store.hasPendingImage(id) ? QImage() : m_files.read(id, revisionOf(*record));
    // The image is null here when no usable kept file exists, and also when the store holds an
    // unwritten image, since the files are not consulted then.
    if (image.isNull()) {
        image = m_store.thumbnail(id);
    }
    // A failed decode leaves no entry, so the next call tries again.
    if (!image.isNull()) {
        m_cache.insert(id, {revisionOf(*record), image});
    }
    return image;
}

QImage ShelfThumbnails::cachedOrDecoded(const FilmRecord& record)
{
    const auto cached = m_cache.constFind(record.id);
    return cached != m_cache.cend() ? cached->image : m_store.thumbnail(record.id);
}

QImage ShelfThumbnails::cachedOrLoad(const FilmRecord& record)
{
    const qint64 revision = revisionOf(record);
    if (const auto cached = m_cache.constFind(record.id); cached != m_cache.cend() && cached->revision == revision) {
        return cached->image;
    }
    // The default -1 means that no load is running for the id. A load of the same revision will
    // answer for this call too; a newer revision passes and takes over the entry.
    if (m_loading.value(record.id, -1) == revision) {
        return {};
    }
    m_loading.insert(record.id, revision);
    // Decoded off the main thread; the card gets its picture when it arrives.
    const QImage pending = m_store.hasPendingImage(record.id) ? m_store.loadImage(record.id) : QImage();
    // What the job needs is copied out here, so the job itself never touches the store or the
    // record.
    const QString path = m_store.filePath(record.posterFileName());
    const PosterThumbnailPlan plan = posterThumbnailPlan(record);
    const QUuid id = record.id;
    const quint64 generation = m_generation;
    // As a child of this object the watcher is destroyed with it, so a late result cannot call
    // into a dead object.
    auto* watcher = new QFutureWatcher<QImage>(this);
    connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher, id, revision, generation] {
        loaded(id, revision, generation, watcher->result());
        watcher->deleteLater();
    });
    watcher->setFuture(
        QtConcurrent::run(&thumbnailPool(), [pending, path, plan, files = m_files, gate = m_gate, id, revision] {
            if (!pending.isNull()) {
                return makeShelfThumbnail(pending);
            }
            QImage thumbnail = files.read(id, revision);
            // If the poster cannot be read either, the null image travels on: write() ignores it
            // and loaded() logs it.
            if (thumbnail.isNull()) {
                thumbnail = readPosterThumbnail(path, plan);
                // Kept for the next start, after the card has its picture.
                thumbnailPool().start([files, gate, id, revision, thumbnail] {
                    gate.run([&] { files.write(id, revision, thumbnail); });
                });
            }
            return thumbnail;
        }));
    return {};
}

void ShelfThumbnails::keep(const QUuid& id, qint64 revision, const QImage& image)
{
    if (image.isNull()) {
        return;
    }
    m_cache.insert(id, {revision, image});
    inBackground([files = m_files, id, revision, image] { files.write(id, revision, image); });
}

void ShelfThumbnails::retainOnly(const QList<FilmRecord>& records)
{
    QSet<QUuid> ids;
    QList<QPair<QUuid, qint64>> kept;
    for (const FilmRecord& record : records) {
        ids.insert(record.id);
        kept.append({record.id, revisionOf(record)});
    }
    for (auto it = m_cache.begin(); it != m_cache.end();) {
        // Only the id decides here. An entry of an older revision stays as long as its record is
        // in the list.
        it = ids.contains(it.key()) ? std::next(it) : m_cache.erase(it);
    }
    // Kept thumbnails of records that left (or were edited) go, away from the main thread.
    if (kept != m_swept) {
        // An unchanged list costs no folder scan. The comparison includes the order, so a mere
        // reordering sweeps once more.
        m_swept = kept;
        inBackground([files = m_files, records] { files.sweep(records); });
    }
}

void ShelfThumbnails::purge()
{
    m_cache.clear();
    m_loading.clear();
    // Running loads are not stopped but outdated: one started at generation 5 finds 6 when it ends
    // and is dropped in loaded(). With m_loading cleared, the same revision can be requested again
    // at once.
    ++m_generation;
}

void ShelfThumbnails::loaded(const QUuid& id, qint64 revision, quint64 generation, const QImage& image)
{
    // If revision 3 ends while 4 is loading, the entry belongs to 4 and must stay, or 4 could be
    // started twice.
    if (m_loading.value(id, -1) == revision) {
        m_loading.remove(id);
    }
    const FilmRecord* record = m_store.record(id);
    if (generation != m_generation || !record || revisionOf(*record) != revision) {
        return; // purged, removed or edited meanwhile: a newer request owns the card
    }
    // Nothing is emitted, and as the loading entry is already gone, a later cachedOrLoad() starts
    // a fresh attempt.
    if (image.isNull()) {
        qCWarning(lcShelf) << "no thumbnail for" << record->idText();
        return;
    }
    m_cache.insert(id, {revision, image});
    Q_EMIT arrived(id, revision, image);
}

} // namespace vq::shelf
