/*
 * Derives the frame window from the region and its screen, and places the region, rail and cue in
 * the window's own coordinates.
 */
#include "scroll/FrameWindowGeometry.h"

#include <algorithm>

namespace vq::scroll {

FrameWindowGeometry::FrameWindowGeometry(QRectF region_, QRectF screen) : region(region_)
{
    // With y pointing up, region.y() is the bottom edge: a region at 10 on a screen starting at 0
    // gets 10 points, one at 100 gets 26.
    pad = std::clamp(region.y() - screen.y(), 2.0, 26.0);
    windowFrame =
        QRectF(region.x() - kMargin, region.y() - pad, region.width() + 2 * kMargin, region.height() + pad + kMargin);
}

QRectF FrameWindowGeometry::regionInWindow() const
{
    return QRectF(kMargin, kMargin, region.width(), region.height());
}

QRectF FrameWindowGeometry::railRect() const
{
    // Open at the bottom: the rail's ends stop level with the region's bottom edge.
    const QRectF inner = regionInWindow();
    return inner.adjusted(-kRailOffset, -kRailOffset, kRailOffset, 0);
}

std::optional<QPointF> FrameWindowGeometry::cueCentre() const
{
    const QRectF rail = railRect();
    if (pad < kCuePad || rail.width() < 52) {
        return std::nullopt;
    }
    return QPointF(rail.center().x(), regionInWindow().bottom() + 2);
}

} // namespace vq::scroll
