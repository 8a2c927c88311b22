#include "skin/SoftShadow.h"

#include "skin/BoxBlur.h"
#include "skin/TintedMask.h"

#include <QImage>
#include <QPainter>

#include <cmath>

namespace vq::skin {

void drawSoftShadow(QPainter& painter, const QPainterPath& shape, double radius, QPointF offset, const QColor& colour)
{
    // A blur this soft loses nothing at a resolution of two points per pixel, and costs a
    // sixteenth of the work at a backing scale of 2.
    constexpr double kResolution = 0.5;
    const QRectF area = shape.boundingRect().adjusted(-radius * 2, -radius * 2, radius * 2, radius * 2);
    const QSize size(int(std::ceil(area.width() * kResolution)), int(std::ceil(area.height() * kResolution)));
    if (size.isEmpty()) {
        return;
    }
    QImage mask(size, QImage::Format_Alpha8);
    mask.fill(0);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(kResolution, kResolution);
        p.translate(-area.topLeft());
        // Written rather than blended onto the clear mask: the same pixels, without the raster
        // engine's hand-over to its threads.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillPath(shape, Qt::black);
    }
    // Three box passes approximate a gaussian whose extent is the radius.
    const int r = std::max(1, int(std::lround(radius * kResolution / 3)));
    for (int i = 0; i < 3; ++i) {
        boxBlur(mask, r);
    }
    const QImage tinted = tintedMask(mask, colour);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(area.topLeft() + offset, QSizeF(size) / kResolution), tinted);
    painter.restore();
}

} // namespace vq::skin
