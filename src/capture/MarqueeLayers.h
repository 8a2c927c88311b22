#pragma once

#include <QImage>
#include <QRegion>
#include <QSize>

class QPainter;

namespace vq::capture {

// Paints the full-screen marquee's frames from layers drawn once per size: the glow beneath the
// ring and the rim above it stay the same while the ring's colours turn, so a frame strokes only
// the ring. A frame equals the one FlashPanelWidget::paintContent draws on a clear surface, the
// wash's too. Qt spreads a large stroke over its helper threads, and on the main thread their
// wake-ups cost more than the drawing; a layer is blitted on the calling thread alone. The wash's
// frames come while a full-screen capture's PNG is encoded: stroking the glow anew for each of
// them took the cores the encoder needed.
class MarqueeLayers {
public:
    // Only for painters of one pixel per point, with no transform, on a clear surface; region:
    // what needs painting.
    void paint(QPainter& painter, const QRegion& region, const QSize& size, double elapsed, bool animated);
    void prepare(const QSize& size);

private:
    QImage m_glow;
    QImage m_rim;
};

} // namespace vq::capture
