/*
 * Shows a closed hand while panning, an open one when panning is possible and an arrow otherwise.
 */
#include "editor/tools/ViewTool.h"

namespace vq::editor {

Qt::CursorShape ViewTool::cursor(bool canPan, bool panning) const
{
    if (panning) {
        return Qt::ClosedHandCursor;
    }
    return canPan ? Qt::OpenHandCursor : Qt::ArrowCursor;
}

} // namespace vq::editor
