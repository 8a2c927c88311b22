/*
 * Maps a record id and revision to one PNG in a folder, and reads, writes and sweeps those files.
 * The shared fileName() ties the three together: a new revision misses the old file by its name
 * alone, and the sweep tells wanted files from stale ones the same way. Failures end as a null
 * image or a log line, so callers must be ready to make the thumbnail again.
 */
#include "shelf/controller/ThumbnailFiles.h"

#include "platform/RegularFile.h"
#include "shelf/ShelfLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSaveFile>
#include <QSet>

namespace vq::shelf {

namespace {

constexpr qint64 kMaxThumbnailBytes = 4 * 1024 * 1024;
// Limits each side, so the bitmap read() returns takes at most 2048 x 2048 x 4 bytes, or 16 MiB.
constexpr int kMaxThumbnailSide = 2048;

QString fileName(const QUuid& id, qint64 revision)
{
    return id.toString(QUuid::WithoutBraces).toUpper() + QStringLiteral("-r") + QString::number(revision)
        + QStringLiteral(".png");
}

} // namespace

QString ThumbnailFiles::path(const QUuid& id, qint64 revision) const
{
    return m_folder + u'/' + fileName(id, revision);
}

QImage ThumbnailFiles::read(const QUuid& id, qint64 revision) const
{
    QFile file;
    if (!QFileInfo::exists(path(id, revision)) || !platform::openRegularFile(file, path(id, revision))
        || file.size() > kMaxThumbnailBytes) {
        return {};
    }
    QImageReader reader(&file, "png");
    // The size comes from the PNG header, so a picture that is too large is turned away before its
    // pixels are decoded. A side of exactly 2048 still passes.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > kMaxThumbnailSide || size.height() > kMaxThumbnailSide) {
        return {};
    }
    const QImage image = reader.read();
    if (image.isNull()) {
        qCWarning(lcShelf) << "an unreadable kept thumbnail is made again:" << file.fileName() << reader.errorString();
        return {};
    }
    return image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
}

void ThumbnailFiles::write(const QUuid& id, qint64 revision, const QImage& thumbnail) const
{
    if (thumbnail.isNull()) {
        return;
    }
    const auto owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    // The permissions are set only on a folder made here; one that exists is used as it is.
    if (!QDir(m_folder).exists() && (!QDir().mkpath(m_folder) || !QFile::setPermissions(m_folder, owner))) {
        qCWarning(lcShelf) << "no folder for kept thumbnails:" << m_folder;
        return;
    }
    QSaveFile file(path(id, revision));
    // The chain stops at the first failing step. Without commit() the temporary file is discarded
    // and a thumbnail already under this name stays.
    if (!file.open(QIODevice::WriteOnly) || !thumbnail.save(&file, "png", 100)
        || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) || !file.commit()) {
        qCWarning(lcShelf) << "a thumbnail could not be kept:" << file.fileName() << file.errorString();
    }
}

void ThumbnailFiles::sweep(const QList<FilmRecord>& records) const
{
    QSet<QString> keep;
    for (const FilmRecord& record : records) {
        // A record at revision 4 keeps only its "-r4.png", so "-r3.png" goes in the loop below.
        keep.insert(fileName(record.id, record.revision.value_or(0)));
    }
    QDir folder(m_folder);
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden)) {
        // Only finished thumbnails: a write in progress has its own temporary name.
        if (name.endsWith(QLatin1String(".png")) && !keep.contains(name) && !folder.remove(name)) {
            qCWarning(lcShelf) << "a stale thumbnail could not be removed:" << name;
        }
    }
}

} // namespace vq::shelf
