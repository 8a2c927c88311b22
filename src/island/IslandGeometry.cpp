/*
 * Translates a measured screen notch into the island's own terms. The switch sets the kind and the
 * rectangles that go with it, and the two flags are then derived from the kind, so they cannot
 * disagree with it.
 */
#include "island/IslandGeometry.h"

#include <cmath>

namespace vq::island {

IslandGeometry islandGeometry(const foundation::NotchGeometry& n)
{
    IslandGeometry g;
    g.screenFrame = n.frame;
    g.visibleFrame = n.visibleFrame;
    g.topInset = n.safeAreaTop;
    switch (n.kind) {
    case foundation::NotchKind::notch:
        g.kind = IslandNotchKind::notch;
        g.anchorRect = n.notchRect.value_or(QRectF());
        g.cutoutRect = g.anchorRect;
        break;
    case foundation::NotchKind::oversizedNotch:
        // anchorRect stays null: the island centres on this cut-out but does not hug it.
        g.kind = IslandNotchKind::tallInset;
        g.cutoutRect = n.anchorRect.value_or(QRectF());
        break;
    case foundation::NotchKind::insetOnly:
        g.kind = IslandNotchKind::fallback;
        g.anchorRect = n.anchorRect.value_or(QRectF());
        g.cutoutRect = g.anchorRect;
        break;
    case foundation::NotchKind::none:
        g.kind = IslandNotchKind::none;
        break;
    }
    g.isAnchorless = g.kind == IslandNotchKind::tallInset || g.kind == IslandNotchKind::none;
    g.isBare = g.kind == IslandNotchKind::none;
    return g;
}

IslandGeometry islandGeometry(const platform::ScreenRef& screen)
{
    return islandGeometry(foundation::notchGeometry(screen));
}

IslandGeometry defaultIslandGeometry()
{
    // Kind, flags and rectangles keep their defaults, which describe a bare screen without a
    // notch.
    IslandGeometry g;
    g.screenFrame = QRectF(0, 0, 1440, 900);
    g.visibleFrame = QRectF(0, 0, 1440, 875);
    g.topInset = 25;
    return g;
}

double roundPoint(double value)
{
    // Halves move away from zero: 2.5 gives 3 and -2.5 gives -3.
    return std::round(value);
}

} // namespace vq::island
