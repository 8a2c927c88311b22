#pragma once

#include <cmath>

namespace vq::inspection {

// Rounds half away from zero (2.5 gives 3, -2.5 gives -3) and keeps the result within
// lo ... hi; a value that is not a number lands on lo.
inline int roundIntoRange(double value, int lo, int hi)
{
    const double rounded = std::round(value);
    if (!(rounded >= lo)) {
        return lo;
    }
    return rounded > hi ? hi : static_cast<int>(rounded);
}

} // namespace vq::inspection
