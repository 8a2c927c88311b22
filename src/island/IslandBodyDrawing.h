#pragma once

#include "island/IslandDrawContext.h"

#include <QRegion>

namespace vq::island {

// The body's outline: a capsule-like rounded rect, or on a fallback screen the tab hanging from
// the top edge.
QPainterPath islandBodyPath(const IslandViewModel& model);
double islandBodyCornerRadius(IslandNotchKind kind, double height);
// What the window keeps of itself without a compositor: the body's outline in whole pixels.
// Every one of them is drawn opaque, so no pixel of the shaped window shows black.
QRegion islandBodyRegion(const IslandViewModel& model);
QColor islandBodyFill(const IslandDrawContext& c);

// The whole frame: body (shadow, fill, rim), then the state's content clipped to the body.
// Nothing at all for the hidden state.
void drawIsland(IslandDrawContext& c);

} // namespace vq::island
