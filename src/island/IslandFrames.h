#pragma once

#include "island/IslandGeometry.h"

#include <QRectF>
#include <QSizeF>

namespace vq::island {

// Where the island's panel stands on a screen, and the frames its appearing and collapsing
// animations start from and end at (global y-up points, so bottom() is the top edge).
struct IslandFrames {
    // A panel of this size hugging the screen's anchor, or under the menu bar when it has none.
    static QRectF settled(const IslandGeometry& geometry, double width, double height);
    // The small pill a panel appearing at frame grows from.
    static QRectF growingFrom(const IslandGeometry& geometry, const QRectF& frame);
    // What a shown panel shrinks to while it fades: its top edge and centre line kept.
    static QRectF collapsedFrom(const QRectF& frame);
};

} // namespace vq::island
