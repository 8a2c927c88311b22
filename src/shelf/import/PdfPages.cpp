/*
 * Converts in both directions: an image into a one-page PDF, and the pages of a PDF into PNG data.
 * For writing, the picture is flattened, drawn into a temporary file and renamed to a free name.
 * For reading, renderPDFPages and exportPDFPageImages run the same loop over PdfReader, one
 * handing each PNG to a callback and the other saving it as a file. Both pass over pages without
 * an image and throw if none is left.
 */
#include "shelf/import/PdfPages.h"

#include "foundation/Localized.h"
#include "foundation/PirkError.h"
#include "foundation/Png.h"
#include "foundation/RGBABitmap.h"
#include "shelf/import/PdfRaster.h"
#include "shelf/import/PdfReader.h"
#include "shelf/store/CloneOrCopy.h"
#include "shelf/store/FileNames.h"
#include "shelf/store/FileSystem.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QLocale>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QUuid>

#include <cerrno>
#include <algorithm>

namespace vq::shelf {

namespace {

const QString kConversionFailed = QStringLiteral("PDF 转换失败");
const QString kUnreadablePDF = QStringLiteral("无法读取此 PDF（可能已加密或已损坏）");
constexpr double kMaxPageSide = 14'000;

[[noreturn]] void refuse(const QString& key)
{
    throw foundation::PirkError(foundation::localized(key));
}

// The flattened picture the page shows: on white, passed through JPEG at quality 0.9.
QImage jpegBackedImage(const QImage& image)
{
    QImage flat = foundation::makeRGBABitmapContext(image.width(), image.height());
    // JPEG has no transparency, so see-through pixels must get their white here.
    flat.fill(Qt::white);
    {
        // The block ends the painter before the bitmap is converted below.
        QPainter painter(&flat);
        painter.drawImage(QRect(0, 0, image.width(), image.height()), image);
    }
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(90);
    if (!writer.write(flat.convertToFormat(QImage::Format_RGB888))) {
        refuse(kConversionFailed);
    }
    QImage back;
    if (!back.loadFromData(jpeg, "jpeg")) {
        refuse(kConversionFailed);
    }
    return back;
}

// The C locale keeps the user's language settings out of the digits; the time is local.
QString dateStamp(const QDateTime& date)
{
    return QLocale::c().toString(date.toLocalTime(), QStringLiteral("yyyyMMdd_HHmmss"));
}

} // namespace

// Both sides must be positive. 4000 x 3000 pixels keep the factor 0.75 and give 3000 x 2250 pt;
// 28,000 x 1400 get 14,000 / 28,000 = 0.5 and give 14,000 x 700 pt. A side that would fall below
// one point is raised to 1.
QSizeF imagePDFPageSize(int width, int height)
{
    const double s = std::min(kMaxPageSide / std::max(width, height), 0.75);
    return {std::max(1.0, width * s), std::max(1.0, height * s)};
}

QString writeImagePDF(const QImage& image, const QString& folder, const QDateTime& date)
{
    if (image.width() < 1 || image.height() < 1) {
        refuse(kConversionFailed);
    }
    if (!QDir().mkpath(folder)) {
        throwFileError(folder, errno);
    }
    const QSizeF page = imagePDFPageSize(image.width(), image.height());
    const QImage picture = jpegBackedImage(image);
    const QString name = QStringLiteral("Vorquell-") + dateStamp(date) + QStringLiteral(".pdf");
    // Placed in the target folder so that the final rename stays within one file system. The
    // random part keeps simultaneous writes apart.
    const QString temporary =
        folder + QStringLiteral("/.vorquell-pdf-") + uuidText(QUuid::createUuid()) + QStringLiteral(".tmp");
    try {
        {
            // The inner block destroys the painter and then the writer, so the file is finished
            // and closed before it is checked and moved.
            QPdfWriter writer(temporary);
            writer.setResolution(72); // one device unit is one point
            writer.setPageSize(QPageSize(page, QPageSize::Point, QString(), QPageSize::ExactMatch));
            // With margins, the drawing origin would lie inside them and the box would not cover
            // the page.
            writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
            QPainter painter;
            if (!painter.begin(&writer)) {
                refuse(kConversionFailed);
            }
            const QRectF box(QPointF(0, 0), page);
            painter.fillRect(box, Qt::white);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(box, picture);
            if (!painter.end()) {
                refuse(kConversionFailed);
            }
        }
        if (!QFileInfo(temporary).isFile()) {
            refuse(kConversionFailed);
        }
        // Set before the rename, so the file does not appear under its final name with wider
        // access.
        setMode(temporary, 0600);
        // The unique name may be taken between the look and the move: look again then.
        for (int attempt = 0;; ++attempt) {
            const QString target = uniqueDestinationURL(folder, name);
            try {
                renameWithoutReplacing(temporary, target);
                return target;
            } catch (const foundation::PirkError&) {
                // Tries again only if the target now exists, meaning another file took the name;
                // any other error passes on at once. Attempts 0 to 5 make six tries at most.
                if (attempt >= 5 || !itemExists(target)) {
                    throw;
                }
            }
        }
    } catch (...) {
        // Any error above ends here, so no temporary file is meant to stay behind; after a
        // successful rename there is none.
        removeItem(temporary);
        throw;
    }
}

QImage renderPDFPage(QPdfDocument& document, int page, int longest)
{
    return rasterizePdfPage(document, page, longest);
}

RenderedPages renderPDFPages(const QString& path, int limit, const PageHandler& handler, int longest)
{
    PdfReader reader(path, limit, longest);
    RenderedPages result;
    result.pageCount = reader.pageCount();
    while (const std::optional<PdfPageImage> page = reader.nextPage()) {
        // A page without an image is skipped but keeps its index: if the second of three fails,
        // the handler gets 0 and 2, and rendered is 2.
        if (page->image.isNull()) {
            continue;
        }
        const QByteArray png = foundation::pngData(page->image);
        handler(page->index, result.pageCount, page->image, png);
        ++result.rendered;
    }
    if (result.rendered == 0) {
        refuse(kUnreadablePDF);
    }
    return result;
}

// Pages written before a later error stay in the folder.
ExportedPages exportPDFPageImages(const QString& path, const QString& folder, const QString& displayName, int limit,
                                  int longest)
{
    const QString stem = pdfFileStem(displayName.isEmpty() ? QFileInfo(path).fileName() : displayName);
    ExportedPages result;
    result.folder = folder + u'/' + stem + QStringLiteral("_pages");
    // Opened before the folder is made, so a document that is refused here leaves no empty folder.
    PdfReader reader(path, limit, longest);
    result.pageCount = reader.pageCount();
    if (!QDir().mkpath(result.folder)) {
        throwFileError(result.folder, errno);
    }
    while (const std::optional<PdfPageImage> page = reader.nextPage()) {
        if (page->image.isNull()) {
            continue;
        }
        // The index counts from 0 and file names from 1. A skipped page leaves a gap, so each file
        // keeps the number of its page.
        const QString target = result.folder + u'/' + pdfPageFileName(stem, page->index + 1);
        writeFileAtomically(target, foundation::pngData(page->image), 0600);
        ++result.written;
    }
    if (result.written == 0) {
        refuse(kUnreadablePDF);
    }
    return result;
}

QString pdfFileStem(const QString& name)
{
    // The extension is what follows the last dot of the last path component.
    const qsizetype slash = name.lastIndexOf(u'/');
    const qsizetype dot = name.lastIndexOf(u'.');
    // A dot counts only after at least one character of the last component: ".pdf" stays whole,
    // and the dot in "a.b/report" is ignored. "Q1/report.final.pdf" loses ".pdf" and becomes
    // "Q1-report.final" below.
    QString stem = (dot > slash + 1 ? name.left(dot) : name).trimmed();
    stem.replace(u'/', u'-').replace(u':', u'-');
    // An empty stem names nothing, and "." and ".." would name folders.
    if (stem.isEmpty() || stem == u"." || stem == u"..") {
        return QStringLiteral("PDF");
    }
    return stem;
}

QString pdfPageFileName(const QString& stem, int pageNumber)
{
    // Three digits are a minimum: 7 becomes "007", while 1234 stays "1234".
    return stem + QStringLiteral("_p") + QStringLiteral("%1").arg(pageNumber, 3, 10, QChar(u'0'))
        + QStringLiteral(".png");
}

} // namespace vq::shelf
