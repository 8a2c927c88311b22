#include "inspection/RulerBoxDetector.h"

#include "foundation/PirkError.h"
#include "foundation/RGBABitmap.h"
#include "inspection/AreaResample.h"
#include "inspection/InspectionLog.h"
#include "inspection/PixelRounding.h"

#include <QColorSpace>

#include <algorithm>
#include <cmath>

namespace vq::inspection {

namespace {

// Smallest box the detector reports, in points (and pixels for the quick scan).
constexpr double kMinBoxWidth = 16;
constexpr double kMinBoxHeight = 14;

// Origin rounded down, far edges rounded up.
QRectF integral(const QRectF& rect)
{
    const double left = std::floor(rect.left());
    const double top = std::floor(rect.top());
    return QRectF(left, top, std::ceil(rect.right()) - left, std::ceil(rect.bottom()) - top);
}

} // namespace

RulerBoxDetector::RulerBoxDetector(QImage pixels, QSizeF logicalSize)
    : m_width(pixels.width()), m_height(pixels.height()), m_logicalSize(logicalSize), m_pixels(std::move(pixels))
{
}

std::optional<RulerBoxDetector> RulerBoxDetector::create(const QImage& image, QSizeF logicalSize)
{
    if (image.isNull() || !std::isfinite(logicalSize.width()) || !std::isfinite(logicalSize.height())) {
        return std::nullopt;
    }
    const double roundedWidth = std::round(logicalSize.width());
    const double roundedHeight = std::round(logicalSize.height());
    if (roundedWidth < kMinSide || roundedHeight < kMinSide) {
        return std::nullopt;
    }
    const int width = static_cast<int>(std::min<double>(roundedWidth, kMaxSide));
    const int height = static_cast<int>(std::min<double>(roundedHeight, kMaxSide));

    QImage copy;
    try {
        copy = foundation::makeRGBABitmapContext(width, height);
    } catch (const foundation::PirkError& error) {
        qCWarning(lcInspection) << "no copy of" << width << "x" << height
                                << "pixels for box detection:" << error.message();
        return std::nullopt;
    }
    // One pixel per point. On a HiDPI grab each pixel of the copy is the average of the area it
    // covers, so a line one device pixel wide keeps part of its contrast wherever it lies
    // (nearest-neighbour sampling kept it only on every other column at a scale of 2).
    resampleByArea(image, copy);
    // The edge thresholds are tuned for sRGB values.
    const QColorSpace source = image.colorSpace();
    if (source.isValid() && source != QColorSpace(QColorSpace::SRgb)) {
        copy.setColorSpace(source);
        copy.convertToColorSpace(QColorSpace::SRgb);
        if (copy.format() != QImage::Format_RGBA8888_Premultiplied) {
            copy.convertTo(QImage::Format_RGBA8888_Premultiplied);
        }
    }
    return RulerBoxDetector(std::move(copy), logicalSize);
}

void RulerBoxDetector::releasePixels()
{
    // The detector is the copy's only holder (it cannot be copied), so the memory goes now.
    m_pixels = QImage();
    if (m_edges) {
        m_edges->clear();
    }
}

bool RulerBoxDetector::holdsSeed(int seedX, int seedY, int minX, int maxX, int minY, int maxY) const
{
    return !m_pixels.isNull() && 0 <= minX && minX <= seedX && seedX <= maxX && maxX < m_width && 0 <= minY
        && minY <= seedY && seedY <= maxY && maxY < m_height;
}

bool RulerBoxDetector::acceptsQuickBox(const PixelBox& box, int minX, int maxX, int minY, int maxY) const
{
    const int w = box.right - box.left;
    const int h = box.bottom - box.top;
    // A box that fills the region is the region, not something inside it.
    const bool inset = (maxX - minX + 1) - (w + 1) >= 6 || (maxY - minY + 1) - (h + 1) >= 6;
    if (!inset || w + 1 < 24 || h + 1 < 20) {
        return false;
    }
    const int insetX = edgeScoreInset(w);
    const int insetY = edgeScoreInset(h);
    const double scores[] = {
        horizontalEdgeScore(box.top, true, box.left, insetX, box.right),
        horizontalEdgeScore(std::min(box.bottom + 1, m_height - 1), false, box.left, insetX, box.right),
        verticalEdgeScore(box.left, true, box.top, insetY, box.bottom),
        verticalEdgeScore(std::min(box.right + 1, m_width - 1), false, box.top, insetY, box.bottom),
    };
    return *std::min_element(std::begin(scores), std::end(scores)) >= 0.68;
}

std::optional<QRectF> RulerBoxDetector::detect(QPointF point, std::optional<QRectF> searchRect) const
{
    if (m_pixels.isNull() || m_logicalSize.width() <= 0 || m_logicalSize.height() <= 0) {
        return std::nullopt;
    }
    const double sx = scaleX();
    const double sy = scaleY();
    const int px = roundIntoRange(point.x() * sx, 0, m_width - 1);
    const int py = roundIntoRange(point.y() * sy, 0, m_height - 1);

    const QRectF area(QPointF(0, 0), m_logicalSize);
    const QRectF region = searchRect ? searchRect->normalized().intersected(area) : area;
    if (region.width() < kMinBoxWidth || region.height() < kMinBoxHeight) {
        return std::nullopt;
    }
    const int minX = std::max(static_cast<int>(std::floor(region.left() * sx)), 0);
    const int maxX = std::min(static_cast<int>(std::ceil(region.right() * sx)) - 1, m_width - 1);
    const int minY = std::max(static_cast<int>(std::floor(region.top() * sy)), 0);
    const int maxY = std::min(static_cast<int>(std::ceil(region.bottom() * sy)) - 1, m_height - 1);
    if (px < minX || px > maxX || py < minY || py > maxY) {
        return std::nullopt;
    }

    std::optional<PixelBox> box = quickScanBox(px, py, minX, maxX, minY, maxY);
    if (!box || !acceptsQuickBox(*box, minX, maxX, minY, maxY)) {
        if (std::optional<PixelBox> searched = searchBoxCandidates(px, py, minX, maxX, minY, maxY)) {
            box = searched;
        }
    }
    if (!box) {
        return std::nullopt;
    }
    const QRectF rect = integral(
        QRectF(box->left / sx, box->top / sy, (box->right - box->left + 1) / sx, (box->bottom - box->top + 1) / sy));
    if (rect.width() < kMinBoxWidth || rect.height() < kMinBoxHeight) {
        return std::nullopt;
    }
    return rect.intersected(region);
}

} // namespace vq::inspection
