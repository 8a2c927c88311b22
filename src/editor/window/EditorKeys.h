#pragma once

#include <QString>

namespace vq::editor {

// One key press as the editor reads it: the key (Qt::Key), the character it types ignoring
// modifiers, lower-cased, and the modifiers held. Ctrl stands where Command stands on other
// desktops; Meta is Control.
struct EditorKeyPress {
    int key = 0;
    QString characters;
    // The letter at the key's place on a US layout ('i', 't' or 'r'), whatever it types.
    QChar physical;
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    bool meta = false;
};

// What the editor is doing when the key arrives.
struct EditorKeyContext {
    bool stitchDraft = false;
    bool watermarkDraft = false;
    bool annotating = false;
    int inspectionMode = 0; // 0 none, 1 picker, 2 text, 3 ruler
    bool spacePreview = false;
};

enum class EditorKeyAction {
    none, // not handled: the key goes on to the window's own handling
    swallow, // handled, nothing to do (a repeated space bar)
    cancel, // the Esc cascade
    finishStitch,
    applyWatermark,
    spacePreviewOn,
    done, // annotate mode's "done"
    copyHoveredColor,
    copyRulerMeasurement,
    copyAllText,
    copyAndClose,
    picker,
    text,
    ruler,
    zoomIn,
    zoomOut,
    fit,
    actualPixels,
    selectAllText,
    undo,
    redo,
    copy,
    save,
    saveAs,
    close,
};

// Whether an action can run while the image is still being decoded: the Esc cascade, closing
// and the view's zoom; the rest wait for the image.
bool keyWorksWithoutImage(EditorKeyAction action);

// The editor's key-down rules, the first that applies deciding (the note interaction has seen
// the key before).
EditorKeyAction editorKeyDown(const EditorKeyPress& press, const EditorKeyContext& context);

// Key up: the space bar ends the clean watermark preview.
EditorKeyAction editorKeyUp(const EditorKeyPress& press, const EditorKeyContext& context);

// What one Esc press undoes, the first that applies.
enum class CancelStep { stitch, watermark, noteDraft, inspection, stroke, annotate, manual, close };

struct CancelContext {
    bool stitchDraft = false;
    bool watermarkDraft = false;
    bool noteBusy = false; // the note interaction is not idle
    int inspectionMode = 0;
    bool unfinishedStroke = false;
    bool annotating = false;
    bool manual = false;
};

CancelStep cancelStep(const CancelContext& context);

} // namespace vq::editor
