#include "capture/MarqueeLayers.h"

#include "capture/MarqueeDrawing.h"

#include <QPainter>

namespace vq::capture {

namespace {

QImage drawLayer(const QSize& size, void (*draw)(QPainter&, const QSizeF&))
{
    QImage layer(size, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    QPainter painter(&layer);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter, QSizeF(size));
    return layer;
}

} // namespace

void MarqueeLayers::prepare(const QSize& size)
{
    if (m_glow.size() != size) {
        m_glow = drawLayer(size, drawMarqueeGlow);
        m_rim = drawLayer(size, drawMarqueeRim);
    }
}

void MarqueeLayers::paint(QPainter& painter, const QRegion& region, const QSize& size, double elapsed, bool animated)
{
    prepare(size);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The wash lies beneath the glow, over the region alone.
    if (const int wash = marqueeWashAlpha(elapsed, animated); wash > 0) {
        const QColor white(255, 255, 255, wash);
        for (const QRect& rect : region) {
            painter.fillRect(rect, white);
        }
    }
    // A layer is blitted in one go only under a rectangular clip, so each rectangle of the region
    // gets its own blit (they do not overlap); the ring is stroked once.
    const auto blit = [&](const QImage& layer) {
        for (const QRect& rect : region) {
            painter.setClipRect(rect);
            painter.drawImage(QPoint(0, 0), layer);
        }
    };
    blit(m_glow);
    painter.setClipRegion(region);
    drawMarqueeRing(painter, QSizeF(size), elapsed, animated);
    blit(m_rim);
    painter.restore();
}

} // namespace vq::capture
