#pragma once

#include "scroll/SampledFrame.h"
#include "scroll/ScrollMatch.h"

#include <optional>

namespace vq::scroll {

// Checks a proposed offset between the sampled previous frame a and new frame b (both of the
// given height) against their whole overlap: refines the offset by up to 4 rows, finds the
// fixed bars at top and bottom, and places the join in a quiet, well-aligned row. Nothing when
// the overlap is too small or the aligned rows differ by tolerance or more. knownHeader and
// knownFooter are rows at the edges already seen to stay put (bars taller than the scroll,
// whose flat rows cannot be told from scrolled ones row by row): the bars are at least that tall.
std::optional<ScrollMatch> verifyScrollMatch(int offset, int height, const SampledFrame& a, const SampledFrame& b,
                                             double tolerance, int knownHeader = 0, int knownFooter = 0);

} // namespace vq::scroll
