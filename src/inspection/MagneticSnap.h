#pragma once

#include <QRectF>

#include <optional>
#include <vector>

namespace vq::inspection {

// A pointer after snapping, with the lines it snapped to (absent on an axis that did not snap).
struct PointSnap {
    double x = 0;
    double y = 0;
    std::optional<double> guideX;
    std::optional<double> guideY;
};

// A moved rectangle after snapping and clamping into the bounds; its size never changes.
struct RectSnap {
    QRectF rect;
    std::optional<double> guideX;
    std::optional<double> guideY;
};

// Where along a span lo ... hi to look for image edges: the middle, and for spans of 36 pt
// or more also a quarter in from each end.
std::vector<double> snapProbes(double lo, double hi);

} // namespace vq::inspection
