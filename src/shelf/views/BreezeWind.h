#pragma once

namespace vq::shelf {

// The idle sway's angle (radians) of the card at index (0 = leftmost) t seconds after the sway
// began: it ramps in over 0.55 s to at most 1.45 degrees, each card a little behind its left
// neighbour, with a slow swell of the amplitude. 0 for t <= 0.
double breezeWindAngle(double t, int index);

// One step of a busy card settling back: x 0.68, and 0 once below 0.0015 rad.
double settledWindAngle(double angle);

} // namespace vq::shelf
