/*
 * Both functions share one clamp: alpha 0.5 scaled by 3 gives 1.5, stored as 1.
 */
#include "foundation/ColorAlpha.h"

#include <algorithm>

namespace vq::foundation {

QColor withAlpha(QColor colour, double alpha)
{
    colour.setAlphaF(float(std::clamp(alpha, 0.0, 1.0)));
    return colour;
}

QColor withAlphaScaled(const QColor& colour, double factor)
{
    return withAlpha(colour, colour.alphaF() * factor);
}

} // namespace vq::foundation
