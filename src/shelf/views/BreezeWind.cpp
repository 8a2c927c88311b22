/*
 * Computes a card's sway from two sine waves, and the steps that bring it to rest.
 */
#include "shelf/views/BreezeWind.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vq::shelf {

double breezeWindAngle(double t, int index)
{
    // Negated so that NaN gives 0 too.
    if (!(t > 0)) {
        return 0;
    }
    const double i = index;
    const double p = 1.85 * t - 0.42 * i;
    // Both pairs of weights sum to 1, which caps the angle at 1.45 degrees.
    const double amplitude = std::min(t / 0.55, 1.0) * 1.45 * (0.62 + 0.38 * std::sin(0.52 * t - 0.18 * i));
    const double wave = 0.72 * std::sin(p) + 0.28 * std::sin(1.9 * p + 0.6);
    return amplitude * wave * std::numbers::pi / 180.0;
}

double settledWindAngle(double angle)
{
    return std::abs(angle) < 0.0015 ? 0.0 : angle * 0.68;
}

} // namespace vq::shelf
