#pragma once

#include "editor/tools/Tool.h"

namespace vq::editor {

// Samples the colour under the pointer; a press picks it.
class PickerTool : public Tool {
public:
    using Tool::Tool;

    PointerRoute route() const override { return PointerRoute::picker; }
    bool followsPointer() const override { return true; }
};

} // namespace vq::editor
