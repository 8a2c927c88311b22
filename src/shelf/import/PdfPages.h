#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QSizeF>
#include <QString>

#include <functional>

class QPdfDocument;

namespace vq::shelf {

// The page size, in points, of a PDF written from an image of width x height pixels: 0.75 pt a
// pixel unless the longer side would pass 14,000 pt, which it then equals.
QSizeF imagePDFPageSize(int width, int height);

// Writes the image as a one-page PDF "Vorquell-<yyyyMMdd_HHmmss>.pdf" (made unique) in folder,
// through a hidden temporary file moved into place, mode 0600. Transparency becomes white; the
// page holds a JPEG of quality 0.9. Throws PirkError.
QString writeImagePDF(const QImage& image, const QString& folder, const QDateTime& date);

// Renders one page of a document this process opened itself (our own PDFs) upright with its
// longer side at most longest pixels and at most twice its size in points, on white. Null when
// the page is empty or the bitmap cannot be made. Outside files go through the functions below.
QImage renderPDFPage(QPdfDocument& document, int page, int longest);

struct RenderedPages {
    int rendered = 0;
    int pageCount = 0;
};
// Calls handler(index, pageCount, image, png) for the first limit pages, one page alive at a
// time; the file is read in the helper process (PdfReader), within its time and memory limits.
// Throws PirkError("无法读取此 PDF（可能已加密或已损坏）") for a document that cannot be
// opened, is locked, has no page, of which no page rendered or that passes the reader's limits;
// the handler's error passes on.
using PageHandler = std::function<void(int index, int pageCount, const QImage& image, const QByteArray& png)>;
RenderedPages renderPDFPages(const QString& path, int limit, const PageHandler& handler, int longest);

struct ExportedPages {
    QString folder;
    int written = 0;
    int pageCount = 0;
};
// Writes "<stem>_p001.png" ... into folder/"<stem>_pages" (mode 0600 each). Throws PirkError.
ExportedPages exportPDFPageImages(const QString& path, const QString& folder, const QString& displayName, int limit,
                                  int longest);

// A file-name stem from a PDF's name: no extension, trimmed, "/" and ":" made "-", else "PDF".
QString pdfFileStem(const QString& name);

// The name of an exported page: "<stem>_p007.png".
QString pdfPageFileName(const QString& stem, int pageNumber);

} // namespace vq::shelf
