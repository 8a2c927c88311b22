#pragma once

#include "editor/tools/Tool.h"

namespace vq::editor {

// Places and edits notes; the note editor takes the pointer, and a press it does not take goes no further.
class NoteTool : public Tool {
public:
    using Tool::Tool;

    PointerRoute route() const override { return PointerRoute::note; }
};

} // namespace vq::editor
