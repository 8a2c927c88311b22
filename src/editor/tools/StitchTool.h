#pragma once

#include "editor/tools/Tool.h"

namespace vq::editor {

// Arranges the stitched pictures: the stitch mode takes the pointer first, and a drag it does not take pans.
class StitchTool : public Tool {
public:
    using Tool::Tool;

    PointerRoute route() const override { return PointerRoute::stitch; }
    bool followsPointer() const override { return true; }
    Qt::CursorShape cursor(bool canPan, bool panning) const override;
};

} // namespace vq::editor
