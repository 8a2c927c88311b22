#pragma once

#include "editor/tools/Tool.h"

namespace vq::editor {

// Places the watermark: the watermark mode takes the raw pointer events.
class WatermarkTool : public Tool {
public:
    using Tool::Tool;

    PointerRoute route() const override { return PointerRoute::watermark; }
    bool followsPointer() const override { return true; }
};

} // namespace vq::editor
