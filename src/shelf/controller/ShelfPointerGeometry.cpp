/*
 * Answers where a point lies relative to the top of one screen, using y-up coordinates in which a
 * rectangle's upper edge is y plus height. The band along the top edge is the base: awayFromCentre
 * narrows it to a middle stretch, while the hot box hangs below usableTop. The results are
 * computed afresh from the stored geometry at each call, so there is no order to keep.
 */
#include "shelf/controller/ShelfPointerGeometry.h"

#include <algorithm>
#include <cmath>

namespace vq::shelf {

ShelfPointerGeometry::ShelfPointerGeometry(const foundation::NotchGeometry& screen, double statusBarThickness)
    : geometry(screen), statusBarThickness(statusBarThickness)
{
}

// The largest of three heights wins: a frame top of 1080 over a visible top of 1048, with the
// other two at 0, gives 32.
double ShelfPointerGeometry::menuBand() const
{
    const double top = geometry.frame.y() + geometry.frame.height();
    const double visibleTop = geometry.visibleFrame.y() + geometry.visibleFrame.height();
    return std::max({top - visibleTop, statusBarThickness, geometry.safeAreaTop});
}

bool ShelfPointerGeometry::inBand(QPointF p) const
{
    const double top = geometry.frame.y() + geometry.frame.height();
    return top - menuBand() <= p.y() && p.y() <= top;
}

// Half of the middle stretch: on a screen 1920 wide, 320 for the plain kinds and 422.4 for the
// others.
double ShelfPointerGeometry::centreHalfWidth() const
{
    const bool plain =
        geometry.kind == foundation::NotchKind::none || geometry.kind == foundation::NotchKind::insetOnly;
    return plain ? geometry.frame.width() / 6.0 : geometry.frame.width() * 0.22;
}

bool ShelfPointerGeometry::awayFromCentre(QPointF p) const
{
    if (!inBand(p)) {
        return true;
    }
    if (const auto pill = fusedIslandPillFrame(geometry); pill && pill->contains(p)) {
        return true;
    }
    return std::abs(p.x() - geometry.frame.center().x()) > centreHalfWidth();
}

double ShelfPointerGeometry::usableTop() const
{
    const double top = geometry.frame.y() + geometry.frame.height() - geometry.safeAreaTop;
    return std::min(top, geometry.visibleFrame.y() + geometry.visibleFrame.height());
}

QRectF ShelfPointerGeometry::hotBox() const
{
    return QRectF(geometry.visibleFrame.center().x() - 104, usableTop() - 30, 208, 30);
}

// Has no upper limit on y. The 340 floor takes effect on screens narrower than 1000.
bool ShelfPointerGeometry::inDropZone(QPointF p) const
{
    const double visibleTop = geometry.visibleFrame.y() + geometry.visibleFrame.height();
    return p.y() >= visibleTop - 136
        && std::abs(p.x() - geometry.frame.center().x()) <= std::max(geometry.frame.width() * 0.34, 340.0);
}

bool ShelfPointerGeometry::nearVisibleTop(QPointF p) const
{
    return !(p.y() < geometry.visibleFrame.y() + geometry.visibleFrame.height() - 140);
}

std::optional<QRectF> fusedIslandPillFrame(const foundation::NotchGeometry& geometry)
{
    if (!geometry.hasNotch() || !geometry.anchorRect) {
        return std::nullopt;
    }
    const QRectF& a = *geometry.anchorRect;
    const double top = geometry.frame.y() + geometry.frame.height();
    // An anchor 200 wide gives a pill of 236; at 84 or less the minimum of 120 holds.
    const double width = std::max(120.0, a.width() + 36);
    const double inset =
        std::max(geometry.safeAreaTop, top - (geometry.visibleFrame.y() + geometry.visibleFrame.height()));
    const double height = std::max(inset, 40.0);
    const double x = std::round(a.center().x() - width / 2); // std::round: halves away from zero
    return QRectF(x, top - height, width, height);
}

bool nearPanel(const QRectF& panelFrame, QPointF p)
{
    return panelFrame.adjusted(-18, -12, 18, 12).contains(p);
}

} // namespace vq::shelf
