#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace vq::shelf {

// One item of the film shelf as the store keeps it: a capture, an imported image, a video,
// a file or a folder. The fields, in this order, are the keys of one element of "index.json".
struct FilmRecord {
    QUuid id;
    double created = 0; // seconds since 2001-01-01 UTC (ReferenceDate.h)
    qint64 width = 0;
    qint64 height = 0;
    std::optional<qint64> revision; // committed edits; never stored below 1
    std::optional<qint64> savedRevision;
    std::optional<QString> savedFilePath;
    std::optional<bool> compared; // only ever written as true
    std::optional<QString> mediaKind; // "video", "file", "folder"; anything else is an image
    std::optional<double> duration;
    std::optional<bool> imported; // only ever written as true
    std::optional<QString> originalFileName;
    std::optional<QString> payloadExtension;
    std::optional<QString> externalSourcePath; // kept by reference: no payload in the store
    std::optional<qint64> fileSizeBytes;

    bool operator==(const FilmRecord&) const = default;

    QString idText() const; // upper-case UUID text, the stem of every file of the record

    bool isImage() const;
    bool isVideo() const;
    bool isFileOrFolder() const;
    bool isPDF() const;
    bool isEdited() const;
    bool isCompared() const;
    bool hasSeparatePayload() const;

    QString posterFileName() const;
    QString payloadFileName() const;
    // Every file the record owns inside the store folder, poster first.
    QStringList storedFileNames() const;

    // Looks at the file system: the saved copy holds the current revision and still exists.
    bool savedCopyIsCurrent() const;
    // The name for a copy handed out: an edited imported image exists only as its PNG poster.
    QString exportFileName(const QString& suggested) const;
    // "mm:ss" below an hour, "h:mm:ss" from an hour on.
    QString durationText() const;
};

// The store's one order, kept by every change and every opening: newest first by creation date;
// records of the same date keep the order they are given in.
void sortNewestFirst(QList<FilmRecord>& records);

} // namespace vq::shelf
