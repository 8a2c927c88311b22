#pragma once

#include "island/IslandDrawContext.h"

namespace vq::island {

// How much of the activity bar is filled: a tenth at least, full at 120 frames or 32000 pixels.
double scrollingActivityFraction(int frames, int height);

void drawScrolling(IslandDrawContext& c, const ScrollingState& s);

} // namespace vq::island
