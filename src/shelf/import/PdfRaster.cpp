/*
 * Draws one PDF page into a bitmap on white. pdfPagePixelSize settles the size first, and its
 * empty result becomes a null image in rasterizePdfPage, so failures are told by the return value.
 */
#include "shelf/import/PdfRaster.h"

#include "foundation/RGBABitmap.h"

#include <QPainter>
#include <QPdfDocument>

#include <algorithm>
#include <cmath>

namespace vq::shelf {

QSize pdfPagePixelSize(const QSizeF& pagePoints, int longest)
{
    // Written as negated comparisons because any comparison with NaN is false, so NaN is refused
    // too.
    if (!(pagePoints.width() >= 1) || !(pagePoints.height() >= 1) || !std::isfinite(pagePoints.width())
        || !std::isfinite(pagePoints.height()) || longest < 1) {
        return {};
    }
    const double W = pagePoints.width();
    const double H = pagePoints.height();
    // A page of 600 x 800 pt with longest 1200 gets 1.5 and becomes 900 x 1200; with longest 4000
    // the factor 5 is cut to 2, giving 1200 x 1600.
    const double scale = std::min(longest / std::max(W, H), 2.0);
    const double width = std::max(1.0, std::round(W * scale));
    const double height = std::max(1.0, std::round(H * scale));
    // Checked as doubles, before the conversion to int could overflow.
    if (width > foundation::kMaxBitmapSide || height > foundation::kMaxBitmapSide
        || width * height > double(foundation::kMaxBitmapPixels)) {
        return {};
    }
    return {int(width), int(height)};
}

QImage rasterizePdfPage(QPdfDocument& document, int page, int longest)
{
    const QSize size = pdfPagePixelSize(document.pagePointSize(page), longest);
    if (size.isEmpty()) {
        return {};
    }
    QImage canvas(size, QImage::Format_RGBA8888_Premultiplied);
    if (canvas.isNull()) {
        return {};
    }
    const QImage rendered = document.render(page, size);
    if (rendered.isNull()) {
        return {};
    }
    // The rendered page is transparent where the PDF paints nothing, so the white must lie beneath
    // it.
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(QPoint(0, 0), size), rendered);
    painter.end();
    return canvas;
}

} // namespace vq::shelf
