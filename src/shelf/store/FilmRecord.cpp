/*
 * Derives a record's kind, file names and display texts from its fields. The kind decides the
 * poster and payload names, and storedFileNames combines these into the list FilmStore relies on:
 * opening drops a record when one of those files is missing, and the sweep removes item files that
 * no list names. A changed naming rule therefore affects files already in the store. Only
 * savedCopyIsCurrent looks at the disk.
 */
#include "shelf/store/FilmRecord.h"

#include "shelf/store/FileNames.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace vq::shelf {

namespace {

// An absent kind matches nothing, and case counts: "Video" is not "video".
bool kindIs(const std::optional<QString>& kind, QStringView value)
{
    return kind && *kind == value;
}

bool endsWithPdf(const std::optional<QString>& text)
{
    return text && text->toLower().endsWith(QStringLiteral(".pdf"));
}

} // namespace

QString FilmRecord::idText() const
{
    return uuidText(id);
}

bool FilmRecord::isVideo() const
{
    return kindIs(mediaKind, u"video");
}

bool FilmRecord::isFileOrFolder() const
{
    return kindIs(mediaKind, u"file") || kindIs(mediaKind, u"folder");
}

bool FilmRecord::isImage() const
{
    return !isVideo() && !isFileOrFolder();
}

bool FilmRecord::isPDF() const
{
    // An item held by reference has its payloadExtension cleared, so the original name or the
    // source path must reveal the PDF.
    if (!kindIs(mediaKind, u"file")) {
        return false;
    }
    return (payloadExtension && payloadExtension->toLower() == u"pdf") || endsWithPdf(originalFileName)
        || endsWithPdf(externalSourcePath);
}

bool FilmRecord::isEdited() const
{
    return isImage() && revision && *revision > 0;
}

bool FilmRecord::isCompared() const
{
    // An empty optional compares unequal to true, so unset and false give the same answer.
    return isImage() && compared == true;
}

QString FilmRecord::posterFileName() const
{
    // A PNG file item keeps its payload under UUID.png, so its poster must take another name.
    if (isFileOrFolder() && payloadExtension && payloadExtension->toLower() == u"png") {
        return idText() + QStringLiteral("-poster.png");
    }
    return idText() + QStringLiteral(".png");
}

QString FilmRecord::payloadFileName() const
{
    // An empty extension differs from an absent one: a file without a suffix becomes UUID.dat,
    // "jpg" gives UUID.jpg, and an absent one falls back to the kind's default below.
    if (payloadExtension) {
        return payloadExtension->isEmpty() ? idText() + QStringLiteral(".dat") : idText() + u'.' + *payloadExtension;
    }
    return idText() + (isVideo() ? QStringLiteral(".mp4") : QStringLiteral(".png"));
}

bool FilmRecord::hasSeparatePayload() const
{
    // An imported JPEG has UUID.jpg beside its UUID.png poster. With a "png" extension both names
    // are equal, and the poster is the payload.
    return isImage() && payloadExtension && payloadFileName() != posterFileName();
}

QStringList FilmRecord::storedFileNames() const
{
    QStringList names{posterFileName()};
    if (externalSourcePath) {
        return names;
    }
    // Comparing names keeps one file from being listed twice when payload and poster coincide.
    const bool ownsPayload = isImage() ? hasSeparatePayload() : payloadFileName() != names.first();
    if (ownsPayload) {
        names.append(payloadFileName());
    }
    return names;
}

bool FilmRecord::savedCopyIsCurrent() const
{
    // An unedited record counts as revision 0, so a copy saved then is current until the first
    // edit makes the revision 1.
    return savedRevision && *savedRevision == revision.value_or(0) && savedFilePath
        && QFileInfo::exists(*savedFilePath);
}

QString FilmRecord::exportFileName(const QString& suggested) const
{
    // After an edit, photo.jpg is handed out as photo.png; unedited, it keeps its name.
    if (!(hasSeparatePayload() && isEdited())) {
        return suggested;
    }
    QString stem = splitFileName(suggested).stem;
    if (stem.isEmpty()) {
        stem = QStringLiteral("Image");
    }
    return stem + QStringLiteral(".png");
}

QString FilmRecord::durationText() const
{
    double seconds = 0;
    if (duration && std::isfinite(*duration) && *duration >= 0) {
        // The cap is 99:59:59, which also keeps the cast to int in range. Fractions are cut: 59.9
        // shows 00:59, and 3725 shows 1:02:05.
        seconds = std::min(*duration, 359'999.0);
    }
    const int whole = static_cast<int>(seconds);
    const int hours = whole / 3600;
    const int minutes = whole % 3600 / 60;
    const int secs = whole % 60;
    if (whole < 3600) {
        return QString::asprintf("%02d:%02d", minutes, secs);
    }
    return QString::asprintf("%d:%02d:%02d", hours, minutes, secs);
}

void sortNewestFirst(QList<FilmRecord>& records)
{
    // Stability matters to FilmStore::insert, which prepends a new record and relies on it staying
    // ahead of others with the same date.
    std::stable_sort(records.begin(), records.end(),
                     [](const FilmRecord& a, const FilmRecord& b) { return a.created > b.created; });
}

} // namespace vq::shelf
