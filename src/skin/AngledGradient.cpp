/*
 * Builds a gradient whose axis runs through the rect's centre.
 */
#include "skin/AngledGradient.h"

#include <cmath>

namespace vq::skin {

QLinearGradient angledGradient(const QRectF& rect, double angleDegrees, const QGradientStops& stops)
{
    const double radians = angleDegrees * M_PI / 180.0;
    const QPointF direction(std::cos(radians), std::sin(radians));
    // Half the rect's extent along the direction: 100 x 40 gives 50 at 0 degrees and 20 at 90.
    const double half = std::abs(rect.width() / 2 * direction.x()) + std::abs(rect.height() / 2 * direction.y());
    QLinearGradient gradient(rect.center() - direction * half, rect.center() + direction * half);
    gradient.setStops(stops);
    return gradient;
}

} // namespace vq::skin
