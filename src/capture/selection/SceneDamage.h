#pragma once

#include "capture/selection/OverlayScene.h"

#include <QRegion>

namespace vq::capture {

// The part of the overlay that must be painted again when its scene changes from `before` to
// `after`: the old and the new place of every element that changed, grown by what its drawing
// spills over its geometry (pen widths, halos, shadows, antialiasing). Nothing when they draw alike.
QRegion sceneDamage(const OverlayScene& before, const OverlayScene& after);

// Where an element that turns (the ring or the rail) is drawn.
QRect spinArea(const OverlayScene& scene);

} // namespace vq::capture
