#pragma once

#include <QLinearGradient>
#include <QRectF>

namespace vq::skin {

// A linear gradient across the rect at the angle (degrees, clockwise from the x axis in y-down
// space) that reaches the stops' ends exactly at the rect's farthest corners along the angle.
QLinearGradient angledGradient(const QRectF& rect, double angleDegrees, const QGradientStops& stops);

} // namespace vq::skin
