#pragma once

#include "scroll/SampledFrame.h"

namespace vq::scroll {

// True when rows start .. start + rows - 1 of frame carry enough texture to be found again:
// more than 2 rows, a byte variance above 25, and some pair of rows two apart differing by more
// than 1.5 on average.
bool isDistinctiveBand(int start, int rows, const SampledFrame& frame);

} // namespace vq::scroll
