/*
 * Makes the picture that stands for a file or folder in the shelf: a PDF's first page, or a drawn
 * card. makePoster tries pdfPoster for anything but a folder, then collects the size and creation
 * time, plus the entry count of a folder or the cached thumbnail of a file, and passes them to
 * drawCard. drawCard has two layouts and picks one by whether the thumbnail is null. Facts that
 * cannot be read become empty values with a plainer fallback, so a card still comes out; drawCard
 * throws when its bitmap cannot be made. Nothing is kept between calls.
 */
#include "shelf/import/FilePoster.h"

#include "foundation/Localized.h"
#include "foundation/PirkError.h"
#include "platform/RegularFile.h"
#include "shelf/ShelfLog.h"
#include "shelf/import/PdfReader.h"
#include "skin/Fonts.h"
#include "skin/SoftShadow.h"
#include "skin/TruncatedLine.h"
#include "shelf/store/CountedText.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QFontMetricsF>
#include <QHash>
#include <QIcon>
#include <QImageReader>
#include <QLinearGradient>
#include <QLocale>
#include <QMimeDatabase>
#include <QPainter>
#include <QPainterPath>
#include <QStandardPaths>
#include <QUrl>

#include <cmath>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vq::shelf {

namespace {

// size stays 0 for anything but a regular file; created is valid once factsOf returns.
struct FileFacts {
    qint64 size = 0;
    QDateTime created;
};

// Follows symbolic links, as no flag forbids it, so the facts are those of the target. When the
// call fails, size is 0 and created is the current time.
FileFacts factsOf(const QString& path)
{
    FileFacts facts;
    struct statx status {};
    if (::statx(AT_FDCWD, QFile::encodeName(path).constData(), 0, STATX_BASIC_STATS | STATX_BTIME, &status) == 0) {
        if (S_ISREG(status.stx_mode)) {
            facts.size = qint64(status.stx_size);
        }
        // Not every file system records a birth time; the mask tells whether the field was filled
        // in. Without this check a missing time would read as 1970.
        if (status.stx_mask & STATX_BTIME) {
            facts.created = QDateTime::fromMSecsSinceEpoch(qint64(status.stx_btime.tv_sec) * 1000
                                                           + status.stx_btime.tv_nsec / 1'000'000);
        }
    }
    if (!facts.created.isValid()) {
        facts.created = QDateTime::currentDateTime();
    }
    return facts;
}

// Hidden entries are left out, since QDir::Hidden is not asked for; QDir::System adds such things
// as broken links. An empty optional means the count is unknown, which subtitle shows differently
// from a count of 0.
std::optional<int> visibleEntryCount(const QString& path)
{
    QDir dir(path);
    if (!dir.exists() || !dir.isReadable()) {
        return std::nullopt;
    }
    const QStringList entries = dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    // An empty list can also come from a folder that may not be listed or entered, so 0 is
    // reported only when access confirms both rights.
    if (entries.isEmpty() && ::access(QFile::encodeName(path).constData(), R_OK | X_OK) != 0) {
        return std::nullopt;
    }
    return int(entries.size());
}

QColor rgb255(int r, int g, int b, double alpha = 1)
{
    QColor color(r, g, b);
    color.setAlphaF(alpha);
    return color;
}

QColor rgbUnit(double r, double g, double b, double alpha = 1)
{
    return QColor::fromRgbF(float(r), float(g), float(b), float(alpha));
}

// The file type's icon from the icon theme; a drawn sheet when the theme has none.
QImage itemIcon(const QString& path, bool isFolder, int side)
{
    QIcon icon;
    if (isFolder) {
        icon = QIcon::fromTheme(QStringLiteral("folder"));
    } else {
        const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
        // Falls back from the exact type's icon to its family's, then to the plain text icon, and
        // last to the sheet drawn below.
        icon = QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName()));
        if (icon.isNull()) {
            icon = QIcon::fromTheme(QStringLiteral("text-x-generic"));
        }
    }
    // Twice the side, to match drawCard's painter scale: a 24-unit icon covers 48 card pixels.
    QImage image(side * 2, side * 2, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!icon.isNull()) {
        icon.paint(&painter, image.rect());
        return image;
    }
    // A plain folder or sheet, so a desktop without an icon theme still shows what the item is.
    const double s = side * 2.0;
    painter.setPen(QPen(rgb255(120, 132, 150), s * 0.03));
    if (isFolder) {
        painter.setBrush(rgb255(120, 170, 235));
        QPainterPath shape;
        shape.addRoundedRect(QRectF(s * 0.08, s * 0.22, s * 0.84, s * 0.62), s * 0.06, s * 0.06);
        shape.addRoundedRect(QRectF(s * 0.08, s * 0.16, s * 0.36, s * 0.14), s * 0.05, s * 0.05);
        // Merges the tab and the body into one outline; otherwise the pen would also draw the
        // edges where they overlap.
        painter.drawPath(shape.simplified());
    } else {
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(QRectF(s * 0.2, s * 0.08, s * 0.6, s * 0.84), s * 0.05, s * 0.05);
    }
    return image;
}

skin::StyledText line(const QString& text, const QFont& font, const QColor& color)
{
    return skin::StyledText(text, font, color);
}

} // namespace

// Binary search on k, the number of characters kept around the ellipsis, relying on the width
// growing with k. For 20 characters k starts at (2 + 18) / 2 = 10, five from each end; if that
// fits, the search goes on from 11, else up to 9. When not even two characters fit, the bare
// ellipsis is returned, whatever its width.
QString middleTruncated(const QString& text, const QFont& font, double maxWidth)
{
    const QFontMetricsF metrics(font);
    const qsizetype n = text.size();
    if (metrics.horizontalAdvance(text) <= maxWidth || n <= 6) {
        return text;
    }
    QString best = QStringLiteral("…");
    qsizetype low = 2;
    qsizetype high = n - 2;
    while (low <= high) {
        const qsizetype k = (low + high) / 2;
        // The head gets the odd character: k = 7 keeps 4 in front and 3 behind.
        const qsizetype head = (k + 1) / 2;
        const qsizetype tail = std::max<qsizetype>(k - head, 1);
        const QString candidate = text.left(head) + QStringLiteral("…") + text.right(tail);
        if (metrics.horizontalAdvance(candidate) <= maxWidth) {
            best = candidate;
            low = k + 1;
        } else {
            high = k - 1;
        }
    }
    return best;
}

// A PirkError from the reader is logged and becomes an empty result, which lets makePoster fall
// back to a card. Other exceptions pass through.
std::optional<QImage> pdfFirstPageImage(const QString& path, int longest)
{
    try {
        PdfReader reader(path, 1, longest);
        std::optional<PdfPageImage> page = reader.nextPage();
        if (!page || page->image.isNull()) {
            return std::nullopt;
        }
        return std::move(page->image);
    } catch (const foundation::PirkError& error) {
        qCInfo(lcShelf) << "no first page for the poster:" << error.message();
        return std::nullopt;
    }
}

namespace poster {

// Joins the upper-case extension and the size, as in "PDF · 1.5 kB" for 1500 bytes, in the default
// locale's number style. With only one of them known it shows that one, and with neither the plain
// word for a file. A folder without a count gets just the word for a folder.
QString subtitle(const QString& path, bool isFolder, qint64 size, std::optional<int> entryCount)
{
    if (isFolder) {
        return entryCount
            ? countedText(*entryCount, foundation::textKey("文件夹 · 1 项"), foundation::textKey("文件夹 · {0} 项"))
            : foundation::localized(QStringLiteral("文件夹"));
    }
    const QString name = path.section(u'/', -1);
    const qsizetype dot = name.lastIndexOf(u'.');
    // A dot in first place marks a hidden file, not an extension: ".profile" has none, while
    // "a.txt" gives "TXT".
    const QString extension = dot > 0 ? name.mid(dot + 1).toUpper() : QString();
    const QString bytes = size >= 1 ? QLocale().formattedDataSize(size, 1, QLocale::DataSizeSIFormat) : QString();
    if (!extension.isEmpty() && !bytes.isEmpty()) {
        return extension + QStringLiteral(" · ") + bytes;
    }
    if (!extension.isEmpty() || !bytes.isEmpty()) {
        return extension + bytes;
    }
    return foundation::localized(QStringLiteral("文件"));
}

// The tEXt entries of a PNG before its image data. Qt's reader cannot name the thumbnail keys
// ("Thumb::URI" holds colons, which it takes as separators), so the chunks are read here.
QHash<QByteArray, QByteArray> pngTexts(const QByteArray& png)
{
    QHash<QByteArray, QByteArray> texts;
    if (!png.startsWith("\x89PNG\r\n\x1a\n")) {
        return texts;
    }
    qsizetype at = 8;
    // Each chunk has twelve bytes around its data: four of length, four of type and four of
    // checksum.
    while (at + 12 <= png.size()) {
        const auto* p = reinterpret_cast<const uchar*>(png.constData() + at);
        const quint32 length = (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | p[3];
        const QByteArray type = png.mid(at + 4, 4);
        // The loop condition keeps the right side from being negative, and comparing this way
        // round avoids adding to an unchecked length, which could overflow.
        if (length > quint32(png.size() - at - 12) || type == "IDAT" || type == "IEND") {
            break;
        }
        if (type == "tEXt") {
            const QByteArray data = png.mid(at + 8, qsizetype(length));
            const qsizetype zero = data.indexOf('\0');
            // The key ends at the first zero byte. Entries with no zero byte or an empty key are
            // skipped; a repeated key keeps its last value.
            if (zero > 0) {
                texts.insert(data.left(zero), data.mid(zero + 1));
            }
        }
        at += 12 + qsizetype(length);
    }
    return texts;
}

// The cache names its files by the MD5 of the file's URI, so the URI must be encoded byte for byte
// as the thumbnail's writer did, or nothing is found. Folders and missing files give a null image.
QImage cachedThumbnail(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile()) {
        return {};
    }
    const QByteArray uri = QUrl::fromLocalFile(info.absoluteFilePath()).toEncoded();
    const QString hash = QString::fromLatin1(QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex());
    const QString cache =
        QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/thumbnails/");
    // Largest first, so the sharpest usable thumbnail wins; one that is missing, stale or
    // unreadable leads on to the next size down.
    for (const char* size : {"x-large", "large", "normal"}) {
        QFile file;
        // The size is checked before readAll, so an oversized file is not loaded into memory.
        if (!platform::openRegularFile(file, cache + QLatin1String(size) + u'/' + hash + QStringLiteral(".png"))
            || file.size() > 8 * 1024 * 1024) {
            continue;
        }
        const QByteArray png = file.readAll();
        // A thumbnail names the file it shows and that file's modification time; an old one is stale.
        const QHash<QByteArray, QByteArray> texts = pngTexts(png);
        // Times are compared in whole seconds. A missing Thumb::MTime reads as 0 and so fails for
        // any file not dated to the epoch.
        if (texts.value("Thumb::URI") != uri
            || texts.value("Thumb::MTime").toLongLong() != info.lastModified().toSecsSinceEpoch()) {
            continue;
        }
        QImage image;
        if (image.loadFromData(png, "png") && image.width() <= 1024 && image.height() <= 1024) {
            return image;
        }
    }
    return {};
}

QImage drawCard(const QString& path, bool isFolder, const QImage& thumbnail, qint64 size, std::optional<int> entryCount)
{
    // Two pixels per card unit; the scale(2, 2) below lets all the drawing use 240 by 168
    // coordinates.
    QImage card(kCardWidth * 2, kCardHeight * 2, QImage::Format_RGBA8888_Premultiplied);
    if (card.isNull()) {
        throw foundation::PirkError(foundation::localized(QStringLiteral("图片过大或无法分配内存")));
    }
    card.fill(Qt::transparent);
    const QString label = foundation::localized(isFolder ? QStringLiteral("文件夹") : QStringLiteral("文件"));
    const QString title = displayName(path, label);
    const QString sub = subtitle(path, isFolder, size, entryCount);
    const QColor titleColour = rgb255(24, 28, 36);
    {
        QPainter painter(&card);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
        painter.scale(2, 2);
        QLinearGradient background(0, 0, 0, kCardHeight);
        background.setColorAt(0, rgbUnit(0.98, 0.985, 0.996));
        background.setColorAt(1, rgbUnit(0.925, 0.94, 0.968));
        painter.fillRect(QRectF(0, 0, kCardWidth, kCardHeight), background);
        if (!thumbnail.isNull()) {
            painter.fillRect(QRectF(0, 0, 240, 126), Qt::white);
            const double w = std::max(1, thumbnail.width());
            const double h = std::max(1, thumbnail.height());
            // Fits the thumbnail into the 240 by 126 area with margins of at least 8 and 6,
            // enlarging small ones too. For 256 by 192 the scale is min(0.875, 0.59375) = 0.59375,
            // so the frame is 152 by 114 at (44, 6).
            const double s = std::min(224 / w, 114 / h);
            const QRectF frame((240 - s * w) / 2, (126 - s * h) / 2, s * w, s * h);
            QPainterPath backing;
            backing.addRect(frame);
            skin::drawSoftShadow(painter, backing, 6, QPointF(0, 1.5), QColor::fromRgbF(0, 0, 0, 0.14f));
            // White under the thumbnail keeps the shadow from showing through its transparent
            // parts.
            painter.fillRect(frame, Qt::white);
            painter.drawImage(frame, thumbnail);
            painter.fillRect(QRectF(0, 126, 240, 42), rgbUnit(0.965, 0.972, 0.986, 0.98));
            painter.fillRect(QRectF(0, 126, 240, 0.8), QColor::fromRgbF(0, 0, 0, 0.07f));
            painter.drawImage(QRectF(10, 135, 24, 24), itemIcon(path, isFolder, 24));
            const QFont titleFont = skin::interfaceFont(11.5, QFont::DemiBold);
            // Shortened in the middle first, so that the end of the name, with its extension,
            // stays visible.
            skin::drawTruncatedLine(painter, line(middleTruncated(title, titleFont, 192), titleFont, titleColour),
                                    Qt::AlignLeft, QRectF(39, 130, 193, 18));
            skin::drawTruncatedLine(painter, line(sub, skin::interfaceFont(10, QFont::Medium), rgb255(98, 108, 124)),
                                    Qt::AlignLeft, QRectF(39, 147, 193, 16));
        } else {
            const QRectF iconRect(89, 20, 62, 62);
            QPainterPath iconShape;
            iconShape.addRoundedRect(iconRect.adjusted(6, 6, -6, -6), 6, 6);
            skin::drawSoftShadow(painter, iconShape, 7, QPointF(0, 2), QColor::fromRgbF(0, 0, 0, 0.14f));
            painter.drawImage(iconRect, itemIcon(path, isFolder, 62));
            const QFont titleFont = skin::interfaceFont(12.5, QFont::DemiBold);
            skin::drawTruncatedLine(painter, line(middleTruncated(title, titleFont, 216), titleFont, titleColour),
                                    Qt::AlignHCenter, QRectF(12, 92, 216, 22));
            const QFont pillFont = skin::interfaceFont(10.5, QFont::DemiBold);
            // The pill follows its text, with 18 units of padding, up to 212: a text 70.4 wide
            // gives 71 + 18 = 89, placed at x = 75.5. The cap leaves 14 units free on either side.
            const double pw = std::min(std::ceil(QFontMetricsF(pillFont).horizontalAdvance(sub)) + 18, 212.0);
            const double x = (240 - pw) / 2;
            painter.setPen(Qt::NoPen);
            painter.setBrush(rgb255(216, 224, 238, 0.78));
            painter.drawRoundedRect(QRectF(x, 120, pw, 21), 10.5, 10.5);
            skin::drawTruncatedLine(painter, line(sub, pillFont, rgb255(66, 76, 94)), Qt::AlignHCenter,
                                    QRectF(x + 6, 120, std::max(pw - 12, 4.0), 21));
        }
    }
    if (card.isNull()) {
        throw foundation::PirkError(foundation::localized(QStringLiteral("无法生成文件缩略图")));
    }
    return card;
}

// Goes by the name's ending, in either case, and not by the content. The output carries the page
// image's own pixel size, unlike a card's.
std::optional<Output> pdfPoster(const QString& path)
{
    if (!path.section(u'/', -1).toLower().endsWith(QLatin1String(".pdf"))) {
        return std::nullopt;
    }
    std::optional<QImage> image = pdfFirstPageImage(path, kPDFPosterSide);
    if (!image) {
        return std::nullopt;
    }
    const FileFacts facts = factsOf(path);
    return Output{*image, image->width(), image->height(), false, facts.size, facts.created};
}

Output makePoster(const QString& path, bool isFolder)
{
    if (!isFolder) {
        // A PDF whose first page cannot be read drops through to the card, like any other file.
        if (std::optional<Output> pdf = pdfPoster(path)) {
            return *pdf;
        }
    }
    const FileFacts facts = factsOf(path);
    std::optional<int> entries;
    QImage thumbnail;
    if (isFolder) {
        entries = visibleEntryCount(path);
    } else {
        thumbnail = cachedThumbnail(path);
    }
    // Width and height are given in card units, 240 by 168, while the image itself is 480 by 336
    // pixels.
    return Output{drawCard(path, isFolder, thumbnail, facts.size, entries),
                  kCardWidth,
                  kCardHeight,
                  isFolder,
                  facts.size,
                  facts.created};
}

} // namespace poster
} // namespace vq::shelf
