#pragma once

#include "editor/EditorState.h"
#include "editor/tools/CanvasStrokeCommit.h"
#include "foundation/MaskColor.h"

#include <optional>

namespace vq::editor {

class EditorDocument;

// Redraws the masks that can still take a new look: the smart masks, else the last manual mask
// stroke while the source is still the image it made. One undo entry when pushUndo is set. The
// result is displayed and copied. Returns false when rendering or copying failed (an undo entry
// may be pushed already); true also when there was nothing to redraw (*redrew false then).
// Throws nothing.
bool redrawMasks(EditorDocument& document, std::optional<MaskOperation>& lastMask, MaskStyle style,
                 const foundation::MaskColor& colour, bool pushUndo, bool* redrew = nullptr);

// Whether redrawMasks would redraw anything.
bool hasRedrawableMasks(const EditorDocument& document, const std::optional<MaskOperation>& lastMask);

} // namespace vq::editor
