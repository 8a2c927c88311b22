// Adding image files, recordings, videos, files and folders.
#include "shelf/store/FilmStore.h"

#include "foundation/PirkError.h"
#include "foundation/Png.h"
#include "shelf/ShelfLog.h"
#include "shelf/store/CloneOrCopy.h"
#include "shelf/store/FileSystem.h"
#include "shelf/store/ReferenceDate.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <sys/stat.h>

namespace vq {

namespace {

QString lowerExtension(const QString& path)
{
    const QString name = path.section(u'/', -1);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 ? name.mid(dot + 1).toLower() : QString();
}

qint64 fileSize(const QString& path)
{
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? qint64(status.st_size) : 0;
}

double referenceDate(const QDateTime& date)
{
    return date.isValid() ? referenceDateFromUnix(date.toMSecsSinceEpoch() / 1000.0) : referenceDateNow();
}

// Whether stored bytes need the decoded (upright) image instead: an orientation other than none.
bool hasTurningOrientation(const QByteArray& bytes)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return reader.canRead() && reader.transformation() != QImageIOHandler::TransformationNone;
}

std::optional<QByteArray> readWholeFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        return std::nullopt;
    }
    return bytes;
}

// The store is written: an orphan sweep that fails leaves files for the next sweep, and the
// add is not reported as failed.
void sweepAfterInsert(const FilmStore& store)
{
    try {
        store.pruneOrphans();
    } catch (const PirkError& error) {
        qCInfo(lcShelf) << "orphan sweep after an import failed:" << error.message();
    }
}

void removeQuietly(const QString& path)
{
    removeItem(path);
}

void setModes(const FilmStore& store, const FilmRecord& record)
{
    for (const QString& name : record.storedFileNames()) {
        setMode(store.filePath(name), 0600);
    }
}

} // namespace

QUuid FilmStore::importImageFile(const QString& path, const QImage& image, double created)
{
    const QString extension = lowerExtension(path);
    FilmRecord record;
    record.id = QUuid::createUuid();
    record.created = created;
    record.width = image.width();
    record.height = image.height();
    record.imported = true;
    record.originalFileName = ShelfFilePoster::displayName(
        path, QStringLiteral("Image.") + (extension.isEmpty() ? QStringLiteral("png") : extension));
    if (!extension.isEmpty() && extension != u"png") {
        record.payloadExtension = extension;
    }
    try {
        QByteArray poster;
        if (extension == u"png") {
            const std::optional<QByteArray> bytes = readWholeFile(path);
            poster = bytes && !hasTurningOrientation(*bytes) ? *bytes : pngData(image);
        } else {
            poster = pngData(image);
        }
        writeFileAtomically(filePath(record.posterFileName()), poster, 0600, ExistingFile::Keep);
        if (record.hasSeparatePayload()) {
            cloneOrCopyItem(path, filePath(record.payloadFileName()));
        }
        setModes(*this, record);
        insert(record);
    } catch (...) {
        for (const QString& name : record.storedFileNames()) {
            removeQuietly(filePath(name));
        }
        throw;
    }
    sweepAfterInsert(*this);
    return record.id;
}

QUuid FilmStore::appendRecording(const QString& savedPath, const RecordingShelfMedia& media,
                                 const std::optional<QString>& moveIn)
{
    FilmRecord record;
    record.id = QUuid::createUuid();
    record.created = referenceDate(media.creationDate);
    record.width = media.width;
    record.height = media.height;
    record.mediaKind = QStringLiteral("video");
    record.duration = media.duration;
    record.savedRevision = 0;
    record.savedFilePath = savedPath;
    const QString payload = filePath(record.payloadFileName());
    const QString poster = filePath(record.posterFileName());
    bool placed = false;
    try {
        if (moveIn) {
            moveItem(*moveIn, payload);
        } else {
            cloneOrCopyItem(savedPath, payload);
        }
        placed = true;
        writeFileAtomically(poster, pngData(media.poster), 0600, ExistingFile::Keep);
        setMode(poster, 0600);
        setMode(payload, 0600);
        insert(record);
    } catch (...) {
        removeQuietly(poster);
        if (placed && moveIn) {
            // The recording exists nowhere else: hand it back instead of deleting it.
            try {
                moveItem(payload, *moveIn);
            } catch (const PirkError& error) {
                qCWarning(lcShelf) << "a recording could not be moved back after a failed add:" << error.message();
            }
        } else if (placed) {
            removeQuietly(payload);
        }
        throw;
    }
    sweepAfterInsert(*this);
    return record.id;
}

QUuid FilmStore::importVideoFile(const QString& path, const RecordingShelfMedia& media)
{
    const qint64 size = fileSize(path);
    const QString extension = lowerExtension(path);
    FilmRecord record;
    record.id = QUuid::createUuid();
    record.created = referenceDateNow();
    record.width = media.width;
    record.height = media.height;
    record.mediaKind = QStringLiteral("video");
    record.duration = media.duration;
    record.imported = true;
    record.originalFileName = ShelfFilePoster::displayName(path, QStringLiteral("Video.mp4"));
    record.payloadExtension = extension.isEmpty() ? QStringLiteral("mp4") : extension;
    record.savedRevision = 0;
    record.savedFilePath = path;
    record.fileSizeBytes = size;
    const QString payload = filePath(record.payloadFileName());
    bool planned = true;
    try {
        if (!tryCloneFile(path, payload)) {
            if (size <= kCopyLimit) {
                cloneOrCopyItem(path, payload);
            } else {
                record.externalSourcePath = path;
                record.payloadExtension.reset();
                planned = false;
            }
        }
        writeFileAtomically(filePath(record.posterFileName()), pngData(media.poster), 0600, ExistingFile::Keep);
        setModes(*this, record);
        insert(record);
    } catch (...) {
        if (planned) {
            removeQuietly(payload);
        }
        removeQuietly(filePath(record.posterFileName()));
        throw;
    }
    sweepAfterInsert(*this);
    return record.id;
}

QUuid FilmStore::importFile(const QString& path, const ShelfFilePoster::Output& output, bool keepByReference)
{
    FilmRecord record;
    record.id = QUuid::createUuid();
    record.created = referenceDateNow();
    record.width = output.width;
    record.height = output.height;
    record.mediaKind = output.isFolder ? QStringLiteral("folder") : QStringLiteral("file");
    record.imported = true;
    record.originalFileName =
        ShelfFilePoster::displayName(path, output.isFolder ? QStringLiteral("Folder") : QStringLiteral("File"));
    record.savedRevision = 0;
    record.savedFilePath = path;
    record.fileSizeBytes = output.size;
    std::optional<QString> payload;
    if (output.isFolder || keepByReference) {
        record.externalSourcePath = path;
    }
    try {
        if (!record.externalSourcePath) {
            record.payloadExtension = lowerExtension(path);
            payload = filePath(record.payloadFileName());
            if (!tryCloneFile(path, *payload)) {
                if (output.size <= kCopyLimit) {
                    cloneOrCopyItem(path, *payload);
                } else {
                    record.externalSourcePath = path;
                    record.payloadExtension.reset();
                    payload.reset();
                }
            }
        }
        writeFileAtomically(filePath(record.posterFileName()), pngData(output.poster), 0600, ExistingFile::Keep);
        setModes(*this, record);
        insert(record);
    } catch (...) {
        if (payload) {
            removeQuietly(*payload);
        }
        removeQuietly(filePath(record.posterFileName()));
        throw;
    }
    sweepAfterInsert(*this);
    return record.id;
}

} // namespace vq
