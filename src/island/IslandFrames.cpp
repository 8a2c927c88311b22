/*
 * Computes panel rectangles from a screen's geometry and keeps no state. settled gives the resting
 * frame; growingFrom and collapsedFrom derive smaller frames from a given one, holding its top
 * edge and centre line. As y grows upwards, each y is the top edge minus the height.
 */
#include "island/IslandFrames.h"

#include <algorithm>
#include <cmath>

namespace vq::island {

QRectF IslandFrames::settled(const IslandGeometry& g, double width, double height)
{
    QRectF anchor = g.anchorRect;
    if (g.isAnchorless) {
        anchor = g.isBare ? g.screenFrame : g.cutoutRect;
    }
    const double x = std::round(anchor.center().x() - width / 2);
    double y = 0;
    if (g.kind == IslandNotchKind::none) {
        y = std::round(g.visibleFrame.bottom() - height); // y-up: bottom() is maxY
    } else if (g.kind == IslandNotchKind::fallback) {
        y = std::round(g.screenFrame.bottom() - height);
    } else {
        double top = 0;
        if (g.isAnchorless) {
            // Only tallInset gets here anchorless: the panel hangs below the inset or the menu
            // bar, whichever is lower.
            top = std::min(g.screenFrame.bottom() - g.topInset, g.visibleFrame.bottom());
        } else {
            top = std::min(g.anchorRect.bottom() + 6, g.screenFrame.bottom());
        }
        // Snaps to half points: 863.3 becomes 863.5.
        y = std::round((top - height) * 2) / 2;
    }
    return {x, y, width, height};
}

QRectF IslandFrames::growingFrom(const IslandGeometry& geometry, const QRectF& frame)
{
    const QRectF anchor = geometry.anchorRect;
    QSizeF start;
    if (geometry.kind == IslandNotchKind::notch && !geometry.isAnchorless) {
        start = QSizeF(anchor.width() + 36, anchor.height() + 6 + 10);
    } else if (geometry.kind == IslandNotchKind::fallback) {
        start = QSizeF(anchor.width() + 16, std::max(anchor.height(), 22.0));
    } else {
        // A 300-point panel would give 192 and is capped at 124; one of 150 gives 96.
        start = QSizeF(std::min(frame.width() * 0.64, 124.0), 22);
    }
    return {std::round(frame.center().x() - start.width() / 2), std::round(frame.bottom() - start.height()),
            start.width(), start.height()};
}

QRectF IslandFrames::collapsedFrom(const QRectF& f)
{
    // A height of 20 would give 8.4, so 10 is used. Below, 0.44 is half of 0.88, which keeps the
    // centre.
    const double h = std::max(f.height() * 0.42, 10.0);
    return {f.center().x() - 0.44 * f.width(), f.bottom() - h, 0.88 * f.width(), h};
}

} // namespace vq::island
