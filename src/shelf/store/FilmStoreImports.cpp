// Adding image files, recordings, videos, files and folders.
#include "shelf/store/FilmStore.h"

#include "foundation/PirkError.h"
#include "foundation/Png.h"
#include "platform/RegularFile.h"
#include "shelf/ShelfLog.h"
#include "shelf/store/CloneOrCopy.h"
#include "shelf/store/FileSystem.h"
#include "shelf/store/ReferenceDate.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <cerrno>

#include <sys/stat.h>

namespace vq {

namespace {

// Brings pictures, recordings, videos, files and folders into the store, mostly in two steps.
// Preparing gets the folder as an argument and writes the item's files there under temporary
// names; adopting renames them to their final names and inserts the record. In between,
// PreparedImport owns the temporary files and deletes them if they are not adopted. Recordings
// skip the first step and go straight to their final names. Folders, and items that can be neither
// cloned nor copied within the limit, are held by their path, with just a poster stored.
QString lowerExtension(const QString& path)
{
    const QString name = path.section(u'/', -1);
    const qsizetype dot = name.lastIndexOf(u'.');
    // A dot in first place starts a hidden name, not an extension: "clip.MP4" gives "mp4", while
    // ".profile" and "README" give an empty string.
    return dot > 0 ? name.mid(dot + 1).toLower() : QString();
}

// Gives 0 when the file cannot be examined. placeCopy then still tries to copy, and copyFileWithin
// applies the limit to what it really reads.
qint64 fileSize(const QString& path)
{
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? qint64(status.st_size) : 0;
}

double referenceDate(const QDateTime& date)
{
    // Dividing by 1000.0 keeps the fraction of a second; a missing or invalid date becomes the
    // present time.
    return date.isValid() ? referenceDateFromUnix(date.toMSecsSinceEpoch() / 1000.0) : referenceDateNow();
}

// Whether stored bytes need the decoded (upright) image instead: an orientation other than none.
bool hasTurningOrientation(const QByteArray& bytes)
{
    // QBuffer takes a pointer to a non-const array, hence the copy. Bytes the reader does not
    // recognise count as not turned.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return reader.canRead() && reader.transformation() != QImageIOHandler::TransformationNone;
}

std::optional<QByteArray> readWholeFile(const QString& path)
{
    QFile file;
    if (!platform::openRegularFile(file, path)) {
        return std::nullopt;
    }
    QByteArray bytes = file.readAll();
    // readAll returns whatever it got before an error, so the error is checked to keep a partial
    // file from passing as the whole.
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

// Drops the result of the removal, for clean-up in catch blocks where the first error is the one
// to report.
void removeQuietly(const QString& path)
{
    removeItem(path);
}

} // namespace

// Runs both steps in one go. If adopting throws, prepared goes out of scope and its destructor
// deletes the temporary files.
QUuid FilmStore::importImageFile(const QString& path, const QImage& image, double created)
{
    ResolvedShelfImport item;
    item.kind = ResolvedShelfImport::Kind::image;
    item.path = path;
    item.image = image;
    const std::shared_ptr<PreparedImport> prepared = prepareImport(m_folder, item);
    return adoptImport(*prepared, created);
}

// Deletes the files still listed under their temporary names. adoptImport empties the list once
// the record is in, so after a successful import there is nothing to do.
FilmStore::PreparedImport::~PreparedImport()
{
    for (const auto& [temporary, name] : m_files) {
        if (!removeItem(temporary)) {
            qCInfo(lcShelf) << "a prepared import's temporary file stays for the next opening:" << temporary;
        }
    }
}

namespace {

// The temporary file lies in the same folder as its final name, so adopting it is a rename within
// one file system and not a second copy.
QString incomingPath(const QString& folder, const QString& name)
{
    return folder + u'/' + QLatin1String(kPartialFilePrefix) + QStringLiteral("incoming-") + name;
}

// A video's or file's own copy: a clone, else a plain copy up to the copy limit. False when the
// item is to be held by reference instead: its size is over the limit, or the copy found it to be
// (the size a file reports need not be what it holds).
bool placeCopy(const QString& source, const QString& destination, qint64 size)
{
    // The clone is tried whatever the size; the limit counts only for the plain copy after it. A
    // file over kCopyLimit is therefore still stored where cloning works, and held by reference
    // where it does not.
    if (!tryCloneFile(source, destination)
        && (size > FilmStore::kCopyLimit || !copyFileWithin(source, destination, FilmStore::kCopyLimit))) {
        return false;
    }
    setMode(destination, 0600);
    return true;
}

} // namespace

// Used by importRecord and again by prepareImageFiles, so the early record and the prepared one
// follow the same rules.
void FilmStore::describeImageFile(FilmRecord& record, const ResolvedShelfImport& item)
{
    // Before decoding there is only the size the item states; once the picture is decoded, its own
    // size counts.
    const QSize size = item.image.isNull() ? item.imageSize : item.image.size();
    record.width = size.width();
    record.height = size.height();
    const QString extension = item.path ? lowerExtension(*item.path) : QString();
    if (item.path) {
        record.originalFileName = ShelfFilePoster::displayName(
            *item.path, QStringLiteral("Image.") + (extension.isEmpty() ? QStringLiteral("png") : extension));
        // "photo.JPG" sets the payload extension to "jpg"; "photo.png" and a name without an
        // extension leave it unset.
        if (!extension.isEmpty() && extension != u"png") {
            record.payloadExtension = extension;
        }
    }
}

// Makes a record with its own id before any file is written. Passed to the prepareImport that
// takes a record, it keeps that id through to adoption. Only pictures get their size and name
// here; other kinds are described while their files are prepared.
FilmRecord FilmStore::importRecord(const ResolvedShelfImport& item)
{
    FilmRecord record;
    record.id = QUuid::createUuid();
    record.imported = true;
    if (item.kind == ResolvedShelfImport::Kind::image) {
        describeImageFile(record, item);
    }
    return record;
}

void FilmStore::prepareImageFiles(PreparedImport& prepared, FilmRecord& record, const ResolvedShelfImport& item)
{
    // Describes the picture again, because a record made earlier may hold the size stated before
    // decoding.
    describeImageFile(record, item);
    const QString extension = item.path ? lowerExtension(*item.path) : QString();
    // The payload is copied first, in this task: a pool task never waits for another, and
    // imports run one task per item, so a batch keeps every core busy anyway.
    const QString payloadPath = incomingPath(prepared.m_folder, record.payloadFileName());
    if (record.hasSeparatePayload()) {
        try {
            // The picture was read within its own limit; a file that has since grown past the
            // copy limit is not what was read.
            if (!copyFileWithin(*item.path, payloadPath, FilmStore::kCopyLimit)) {
                throwFileError(*item.path, EFBIG);
            }
            setMode(payloadPath, 0600);
        } catch (...) {
            // The payload is not in m_files yet, so the destructor would not find a half-written
            // copy; it has to go here.
            removeItem(payloadPath);
            throw;
        }
        prepared.m_files.append({payloadPath, record.payloadFileName()});
    }
    QByteArray poster;
    if (extension == u"png") {
        // An upright PNG is kept as it is; the resolution may already hold its bytes.
        const std::optional<QByteArray> bytes =
            item.uprightPng.isEmpty() ? readWholeFile(*item.path) : std::optional(item.uprightPng);
        // Keeping the bytes avoids a new encoding. A PNG marked as turned by 90 degrees, or one
        // that could not be read, is encoded from the decoded picture instead.
        poster = bytes && !hasTurningOrientation(*bytes) ? *bytes : pngData(item.image);
    } else {
        poster = pngData(item.image);
    }
    const QString posterPath = incomingPath(prepared.m_folder, record.posterFileName());
    writeFileAtomically(posterPath, poster, 0600, ExistingFile::Keep);
    prepared.m_files.append({posterPath, record.posterFileName()});
}

void FilmStore::prepareVideoFiles(PreparedImport& prepared, FilmRecord& record, const ResolvedShelfImport& item)
{
    const QString path = item.path.value_or(QString());
    const qint64 size = fileSize(path);
    const QString extension = lowerExtension(path);
    record.width = item.media.width;
    record.height = item.media.height;
    record.mediaKind = QStringLiteral("video");
    record.duration = item.media.duration;
    record.originalFileName = ShelfFilePoster::displayName(path, QStringLiteral("Video.mp4"));
    record.payloadExtension = extension.isEmpty() ? QStringLiteral("mp4") : extension;
    // The source itself counts as the saved copy, at revision 0, which is also what markSaved
    // records for an unedited item. Saving into the folder it came from can then return the source
    // and make no duplicate.
    record.savedRevision = 0;
    record.savedFilePath = path;
    record.fileSizeBytes = size;
    // The payload's name is asked for only now that the extension is set.
    const QString payload = incomingPath(prepared.m_folder, record.payloadFileName());
    if (placeCopy(path, payload, size)) {
        prepared.m_files.append({payload, record.payloadFileName()});
    } else {
        // Held by reference: the source path stands in for the payload, and without a stored copy
        // the record must not keep a payload extension.
        record.externalSourcePath = path;
        record.payloadExtension.reset();
    }
    const QString poster = incomingPath(prepared.m_folder, record.posterFileName());
    writeFileAtomically(poster, pngData(item.media.poster), 0600, ExistingFile::Keep);
    prepared.m_files.append({poster, record.posterFileName()});
}

void FilmStore::prepareFileFiles(PreparedImport& prepared, FilmRecord& record, const ResolvedShelfImport& item)
{
    const QString path = item.path.value_or(QString());
    const ShelfFilePoster::Output& output = item.poster;
    record.width = output.width;
    record.height = output.height;
    record.mediaKind = output.isFolder ? QStringLiteral("folder") : QStringLiteral("file");
    record.originalFileName =
        ShelfFilePoster::displayName(path, output.isFolder ? QStringLiteral("Folder") : QStringLiteral("File"));
    record.savedRevision = 0;
    record.savedFilePath = path;
    record.fileSizeBytes = output.size;
    // Folders, and whatever the caller keeps by reference, are never copied.
    if (output.isFolder || item.isDirectory) {
        record.externalSourcePath = path;
    } else {
        // The extension may be an empty string here; there is no default as there is for videos.
        record.payloadExtension = lowerExtension(path);
        const QString payload = incomingPath(prepared.m_folder, record.payloadFileName());
        if (placeCopy(path, payload, output.size)) {
            prepared.m_files.append({payload, record.payloadFileName()});
        } else {
            record.externalSourcePath = path;
            record.payloadExtension.reset();
        }
    }
    const QString poster = incomingPath(prepared.m_folder, record.posterFileName());
    writeFileAtomically(poster, pngData(output.poster), 0600, ExistingFile::Keep);
    prepared.m_files.append({poster, record.posterFileName()});
}

// For callers without a record of their own: makes a fresh one and passes it on.
std::shared_ptr<FilmStore::PreparedImport> FilmStore::prepareImport(const QString& folder, const ResolvedShelfImport& item)
{
    FilmRecord record;
    record.id = QUuid::createUuid();
    record.imported = true;
    return prepareImport(folder, item, record);
}

// The record comes by value and is filled in by the helper for its kind, so the caller's own
// record stays as it was.
std::shared_ptr<FilmStore::PreparedImport> FilmStore::prepareImport(const QString& folder, const ResolvedShelfImport& item,
                                                                   FilmRecord record)
{
    auto prepared = std::make_shared<PreparedImport>();
    prepared->m_folder = folder;
    prepared->m_item = item;
    prepared->m_item.undecoded.clear();  // the image is decoded by now
    // A failure leaves what was placed with prepared, which removes it as the error passes.
    switch (item.kind) {
    case ResolvedShelfImport::Kind::image:
        prepareImageFiles(*prepared, record, item);
        break;
    case ResolvedShelfImport::Kind::video:
        prepareVideoFiles(*prepared, record, item);
        break;
    case ResolvedShelfImport::Kind::file:
        prepareFileFiles(*prepared, record, item);
        break;
    }
    // Set last, once all the files are written: adoptImport takes an import without a record as
    // not prepared.
    prepared->m_record = record;
    return prepared;
}

QUuid FilmStore::adoptImport(PreparedImport& prepared, double created)
{
    const ResolvedShelfImport& item = prepared.m_item;
    // Not prepared, or prepared for another folder: the import starts over from the item. The file
    // imports prepare again in m_folder and come back here with a match, so this happens just
    // once.
    if (!prepared.m_record || prepared.m_folder != m_folder) {
        switch (item.kind) {
        case ResolvedShelfImport::Kind::image:
            return item.path ? importImageFile(*item.path, item.image, created)
                             : appendImage(item.image, true, std::nullopt, created);
        case ResolvedShelfImport::Kind::video:
            return importVideoFile(item.path.value_or(QString()), item.media);
        case ResolvedShelfImport::Kind::file:
            return importFile(item.path.value_or(QString()), item.poster, item.isDirectory);
        }
    }
    FilmRecord record = *prepared.m_record;
    record.created = created;
    QStringList placed;
    try {
        // Fresh UUIDs name the files, so nothing may already stand there.
        for (const auto& [temporary, name] : prepared.m_files) {
            // The files get their final names before the record goes in, so the index does not
            // name files that are still missing.
            renameWithoutReplacing(temporary, filePath(name));
            placed.append(name);
        }
        insert(record);  // its index write also flushes the folder, and with it the renames
    } catch (...) {
        // Undoes the finished renames. If the second of two files fails, the first is deleted
        // under its final name here, and the second's temporary file goes with prepared.
        for (const QString& name : placed) {
            removeQuietly(filePath(name));
        }
        throw;
    }
    // The files now belong to the record; the emptied list keeps the destructor from looking for
    // the old temporary names.
    prepared.m_files.clear();
    sweepAfterInsert(*this);
    return record.id;
}

// Adds a finished recording, either by moving the file at moveIn into the store or by cloning or
// copying the one at savedPath. The difference matters on failure: a moved file has to go back, a
// copy can be deleted.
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
        // From here on the payload is in the store and the catch block has to deal with it. If the
        // move or copy itself throws, placed is false and the payload path is left alone.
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
            // This was a clone or copy, so deleting it leaves the recording at savedPath.
            removeQuietly(payload);
        }
        throw;
    }
    sweepAfterInsert(*this);
    return record.id;
}

QUuid FilmStore::importVideoFile(const QString& path, const RecordingShelfMedia& media)
{
    ResolvedShelfImport item;
    item.kind = ResolvedShelfImport::Kind::video;
    item.path = path;
    item.media = media;
    const std::shared_ptr<PreparedImport> prepared = prepareImport(m_folder, item);
    return adoptImport(*prepared, referenceDateNow());
}

// keepByReference travels in the item's isDirectory, which makes prepareFileFiles store the path
// and no copy.
QUuid FilmStore::importFile(const QString& path, const ShelfFilePoster::Output& output, bool keepByReference)
{
    ResolvedShelfImport item;
    item.kind = ResolvedShelfImport::Kind::file;
    item.path = path;
    item.poster = output;
    item.isDirectory = keepByReference;
    const std::shared_ptr<PreparedImport> prepared = prepareImport(m_folder, item);
    return adoptImport(*prepared, referenceDateNow());
}

} // namespace vq
