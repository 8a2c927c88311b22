#pragma once

#include "island/IslandState.h"

#include <QString>

#include <optional>

namespace vq::island {
class IslandController;
} // namespace vq::island

namespace vq::app {

// What a tile of the island's inspector copies: the selected colour in the tile's format, or a
// text of the measurement. None when the inspector has nothing for that tile (no colour, no
// measurement, or a logical size at a scale of 1).
std::optional<QString> inspectorCopyText(const island::IslandInspectorData& data,
                                         island::IslandInspectorCopyTarget target);

// A tap on an inspector tile: the text goes to the clipboard and the tile shows it was copied.
// A refused write sounds the failure and leaves the marker as it was.
void copyInspectorValue(island::IslandController& island, island::IslandInspectorCopyTarget target);

} // namespace vq::app
