#pragma once

#include "shelf/controller/BackgroundWorkGate.h"
#include "shelf/controller/ThumbnailFiles.h"
#include "shelf/store/FilmRecord.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPair>
#include <QUuid>

namespace vq::shelf {
class FilmStore;

// The cards' thumbnails: a cache per record revision, decodes off the main thread and the small
// files kept beside the store for the next start. Its background writes end with it: once it is
// gone nothing more is written into the store's folder. Main thread only.
class ShelfThumbnails : public QObject {
    Q_OBJECT
public:
    explicit ShelfThumbnails(FilmStore& store, QObject* parent = nullptr);
    ~ShelfThumbnails() override;

    const ThumbnailFiles& files() const { return m_files; }
    int cacheSize() const { return int(m_cache.size()); }
    // The record's thumbnail from the cache, else read or decoded now.
    QImage thumbnail(const QUuid& id);
    // The cached thumbnail when it matches the record's revision, else the store's decode (no
    // kept file, no cache entry).
    QImage cachedOrDecoded(const FilmRecord& record);
    // The cached thumbnail when it matches the record's revision; else starts a load off the main
    // thread and returns a null image (arrived() follows).
    QImage cachedOrLoad(const FilmRecord& record);
    // Keeps a thumbnail made elsewhere (a capture, an import) so the card needs no decode.
    void keep(const QUuid& id, qint64 revision, const QImage& image);
    // Drops what belongs to records no longer in the list and sweeps their kept files.
    void retainOnly(const QList<FilmRecord>& records);
    // Forgets every cached thumbnail; loads still running are ignored when they end.
    void purge();

Q_SIGNALS:
    // A load ended for a record still at that revision.
    void arrived(const QUuid& id, qint64 revision, const QImage& image);

private:
    void loaded(const QUuid& id, qint64 revision, quint64 generation, const QImage& image);
    void inBackground(std::function<void()> work);

    struct Cached {
        qint64 revision = 0;
        QImage image;
    };
    FilmStore& m_store;
    ThumbnailFiles m_files;
    BackgroundWorkGate m_gate;
    QHash<QUuid, Cached> m_cache;
    QHash<QUuid, qint64> m_loading; // id -> revision being decoded
    quint64 m_generation = 0;
    QList<QPair<QUuid, qint64>> m_swept;
};

} // namespace vq::shelf
