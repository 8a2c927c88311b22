/*
 * Prepares and clips what a tool draws over the canvas before its result is committed, and makes
 * the small block image for mosaic previews. Drawing looks up the tool by its id, checks the input
 * once for the tools, and gives the tool a painter whose state is restored afterwards.
 */
#include "editor/tools/CanvasPreview.h"

#include "editor/tools/ToolRegistry.h"
#include "foundation/PirkError.h"
#include "foundation/RGBABitmap.h"
#include "skin/RoundedRectPath.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace vq::editor {

double canvasCornerRadius(const QRectF& imageRect)
{
    // An area of 200 x 40 gets a radius of 10; from a shorter side of 48 upwards it stays at 12.
    return std::min(std::min(imageRect.width(), imageRect.height()) * 0.25, 12.0);
}

QImage mosaicPreviewImage(const QImage& image, const QRectF& r)
{
    // Values that are not finite must not reach the conversions to int below.
    if (image.isNull() || !std::isfinite(r.x()) || !std::isfinite(r.y()) || !std::isfinite(r.width())
        || !std::isfinite(r.height())) {
        return {};
    }
    const QRectF n = r.normalized();
    const double left = std::max(std::floor(n.left()), 0.0);
    const double top = std::max(std::floor(n.top()), 0.0);
    const double right = std::min(std::ceil(n.right()), double(image.width()));
    const double bottom = std::min(std::ceil(n.bottom()), double(image.height()));
    const double width = right - left;
    const double height = bottom - top;
    // Also catches a rectangle wholly outside the image, whose clipped width or height is zero or
    // negative.
    if (width < 2 || height < 2) {
        return {};
    }
    const double m = std::min(width, height) * 0.22;
    // For 100 x 60, m is 13.2, giving 7 columns and 4 rows. Fractions are dropped, so the blocks
    // shown are slightly larger, about 14.3 x 15. A side shorter than one block still gets one
    // cell.
    const double block = m < 26 ? std::max(m, 8.0) : 26.0;
    const int columns = std::max(int(width / block), 1);
    const int rows = std::max(int(height / block), 1);
    try {
        // Sampled straight from the source rectangle (no full-size crop per redraw): 4 x 4 points
        // per block, averaged, so the blocks look like the committed mosaic's means.
        constexpr int kSamples = 4;
        QImage samples = foundation::makeRGBABitmapContext(columns * kSamples, rows * kSamples);
        QPainter painter(&samples);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(QRectF(0, 0, samples.width(), samples.height()), image, QRectF(left, top, width, height));
        // Painting has to end before the pixels are read.
        painter.end();
        QImage cells = foundation::makeRGBABitmapContext(columns, rows);
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < columns; ++column) {
                int sum[4] = {};
                for (int y = 0; y < kSamples; ++y) {
                    const uchar* line = samples.constScanLine(row * kSamples + y) + qsizetype(column) * kSamples * 4;
                    for (int x = 0; x < kSamples * 4; ++x) {
                        // Each pixel has four bytes, so x % 4 sums every channel separately,
                        // whatever their order. Sixteen samples reach at most 4080.
                        sum[x % 4] += line[x];
                    }
                }
                uchar* cell = cells.scanLine(row) + qsizetype(column) * 4;
                for (int c = 0; c < 4; ++c) {
                    cell[c] = uchar(sum[c] / (kSamples * kSamples));
                }
            }
        }
        return cells;
    } catch (const foundation::PirkError&) {
        return {};
    }
}

void drawCanvasPreview(QPainter& painter, const CanvasPreview& preview, const QImage& image, const QRectF& imageRect)
{
    const Tool& tool = toolRegistry().tool(preview.tool);
    // Tools such as the arrow and the box take the first and last point and divide by the image
    // size without checking, so they rely on this test.
    if (image.isNull() || imageRect.isEmpty() || (!tool.previewsWithoutGesture() && preview.points.size() < 2)) {
        return;
    }
    painter.save();
    // Intersecting keeps a clip that the caller has already set.
    painter.setClipPath(skin::continuousRoundedRectPath(imageRect, canvasCornerRadius(imageRect)), Qt::IntersectClip);
    tool.drawPreview(painter, preview, image, imageRect);
    painter.restore();
}

} // namespace vq::editor
