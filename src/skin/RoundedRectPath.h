#pragma once

#include <QPainterPath>
#include <QRectF>

namespace vq::skin {

// The rounded shape of capsules, pills, key caps, menus, cards and panels: corners that blend
// into the sides with continuous curvature. Falls back to a plain rectangle for an empty rect
// or a radius of 0.5 or less, and to circular corners when the sides leave no room.
QPainterPath continuousRoundedRectPath(const QRectF& rect, double radius);

} // namespace vq::skin
