#pragma once

#include <cmath>

namespace vq::shelf {

// Nearest whole point, halves away from zero.
inline double roundAway(double value)
{
    return std::round(value);
}

// Nearest half point, halves away from zero.
inline double roundHalfPoint(double value)
{
    return std::round(2.0 * value) / 2.0;
}

} // namespace vq::shelf
