#pragma once

#include "editor/tools/Tool.h"

namespace vq::editor {

// Only looks: a drag pans the image when it can be panned (and drags the window otherwise).
class ViewTool : public Tool {
public:
    using Tool::Tool;

    PointerRoute route() const override { return PointerRoute::pan; }
    Qt::CursorShape cursor(bool canPan, bool panning) const override;
};

} // namespace vq::editor
