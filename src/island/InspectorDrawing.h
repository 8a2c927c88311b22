#pragma once

#include "island/IslandDrawContext.h"

namespace vq::island {

// The hovered inspector: the colour card and the size card with their copy tiles.
void drawInspectorExpanded(IslandDrawContext& c, const IslandInspectorData& data);
// The resting inspector: one line with the selected colour and the measured size.
void drawInspectorCompact(IslandDrawContext& c, const IslandInspectorData& data);

} // namespace vq::island
