#pragma once

#include "shelf/store/FilmRecord.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QUuid>

namespace vq::shelf {

// Card thumbnails kept as small files per record revision in a hidden folder of the store, so
// a start reads a few kilobytes per card instead of decoding each full capture. Every call may
// run on any thread; the object holds nothing but the folder.
class ThumbnailFiles {
public:
    ThumbnailFiles() = default;
    explicit ThumbnailFiles(QString folder) : m_folder(std::move(folder)) {}

    const QString& folder() const { return m_folder; }
    // "<UUID>-r<revision>.png" in the folder.
    QString path(const QUuid& id, qint64 revision) const;
    // The kept thumbnail as an RGBA bitmap; null when there is none or it cannot be read.
    QImage read(const QUuid& id, qint64 revision) const;
    // Keeps the thumbnail (written whole, then renamed into place). A failure is only logged:
    // the thumbnail is made again from the poster next time.
    void write(const QUuid& id, qint64 revision, const QImage& thumbnail) const;
    // Removes the thumbnails of records that are gone and of older revisions.
    void sweep(const QList<FilmRecord>& records) const;

private:
    QString m_folder;
};

} // namespace vq::shelf
