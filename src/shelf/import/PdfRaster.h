#pragma once

#include <QImage>
#include <QSize>
#include <QSizeF>

class QPdfDocument;

namespace vq::shelf {

// The pixel size of a page of pagePoints (as shown, its rotation applied) drawn with its longer
// side at most longest pixels and at most twice its size in points; empty for a page smaller
// than a point, a size that is not a number, or a bitmap beyond the program's size bounds.
QSize pdfPagePixelSize(const QSizeF& pagePoints, int longest);

// The page drawn upright at pdfPagePixelSize on white, as premultiplied RGBA; null when the
// page is empty or cannot be drawn. Uses nothing but Qt, so the reader's helper process shares it.
QImage rasterizePdfPage(QPdfDocument& document, int page, int longest);

} // namespace vq::shelf
