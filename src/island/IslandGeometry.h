#pragma once

#include "foundation/NotchGeometry.h"

#include <QRectF>

namespace vq::island {

// The island's view of a screen's top cut-out (global y-up points).
enum class IslandNotchKind : quint8 { notch = 0, tallInset = 1, none = 2, fallback = 3 };

struct IslandGeometry {
    QRectF screenFrame;
    QRectF visibleFrame;
    QRectF anchorRect; // the box the island centres on and hugs; null when anchorless
    bool isAnchorless = true;
    IslandNotchKind kind = IslandNotchKind::none;
    double topInset = 0;
    QRectF cutoutRect;
    bool isBare = true;

    bool operator==(const IslandGeometry&) const = default;
};

IslandGeometry islandGeometry(const foundation::NotchGeometry& notch);
IslandGeometry islandGeometry(const platform::ScreenRef& screen);
// A plain 1440 x 900 display with a 25-point menu bar, until a real screen is known.
IslandGeometry defaultIslandGeometry();

// Rounds to the nearest whole point, halves away from zero.
double roundPoint(double value);

} // namespace vq::island
