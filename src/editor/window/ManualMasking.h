#pragma once

#include "editor/EditorState.h"
#include "editor/tools/CanvasStrokeCommit.h"
#include "foundation/MaskColor.h"

#include <optional>

namespace vq::editor {

class ManualMaskingHost;

// Manual masking, the editor's masking mode, and the look of the masks drawn: their style and
// colour, and the last mask stroke, which a new look redraws while nothing came after it.
// Main thread.
class ManualMasking {
public:
    explicit ManualMasking(ManualMaskingHost& host);

    // Whether manual masking is on.
    bool active() const { return m_active; }
    // The toolbar's masking button: on, or off again, with its sound and badge.
    void toggle();
    // Another mode starts: masking ends quietly.
    void leave() { m_active = false; }
    // Esc: masking ends with its badge.
    void cancel();

    // The style of new masks; the last masks are redrawn in it (one undo entry).
    void setStyle(MaskStyle style);
    // The colour of new solid masks; the last masks are redrawn in it. A drag through the colour
    // panel (fromPanel) is one undo entry.
    void setColor(const foundation::MaskColor& colour, bool showBadge, bool fromPanel);
    // The next of the preset solid colours.
    void nextSolidColor();
    // The colour panel was attached to the mask colour or given up: its next change is an undo
    // entry of its own.
    void panelReset() { m_panelUndoPushed = false; }

    const std::optional<MaskOperation>& lastOperation() const { return m_lastOperation; }
    // A canvas stroke was committed (a mask stroke or not).
    void strokeCommitted(const std::optional<MaskOperation>& operation);
    // Undo, redo or undo all: the last mask is no longer the one on top.
    void historyStepped();
    // Another change was committed over the last mask.
    void forgetLastOperation() { m_lastOperation.reset(); }

private:
    ManualMaskingHost& m_host;
    bool m_active = false;
    std::optional<MaskOperation> m_lastOperation;
    bool m_panelUndoPushed = false;
};

} // namespace vq::editor
