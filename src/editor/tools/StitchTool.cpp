/*
 * Picks the hand cursors while a drag pans or could pan, and the arrow otherwise.
 */
#include "editor/tools/StitchTool.h"

namespace vq::editor {

Qt::CursorShape StitchTool::cursor(bool canPan, bool panning) const
{
    if (panning) {
        return Qt::ClosedHandCursor;
    }
    return canPan ? Qt::OpenHandCursor : Qt::ArrowCursor;
}

} // namespace vq::editor
