/*
 * Decides what a key means, without side effects: each function maps a key or the window's modes
 * to a value that the router then acts on. The first matching test wins, so the order of the tests
 * is the priority between modes. Plain keys are settled in editorKeyDown, and whatever it does not
 * claim falls through to shortcut.
 */
#include "editor/window/EditorKeys.h"

#include <QtCore/qnamespace.h>

namespace vq::editor {

namespace {

EditorKeyAction shortcut(const EditorKeyPress& press, const EditorKeyContext& context)
{
    // Ctrl is the Command key of this desktop; Meta (Control) works the same.
    if (!press.ctrl && !press.meta) {
        return EditorKeyAction::none;
    }
    const QString& c = press.characters;
    if (c == QLatin1String("=") || c == QLatin1String("+")) {
        return EditorKeyAction::zoomIn;
    }
    if (c == QLatin1String("-")) {
        return EditorKeyAction::zoomOut;
    }
    if (c == QLatin1String("0")) {
        return EditorKeyAction::fit;
    }
    if (c == QLatin1String("1")) {
        return EditorKeyAction::actualPixels;
    }
    if (c == QLatin1String("a")) {
        // Outside mode 2 this yields none, which leaves the key to others instead of swallowing
        // it.
        return context.inspectionMode == 2 ? EditorKeyAction::selectAllText : EditorKeyAction::none;
    }
    if (c == QLatin1String("z")) {
        return press.shift ? EditorKeyAction::redo : EditorKeyAction::undo;
    }
    if (c == QLatin1String("c")) {
        return EditorKeyAction::copy;
    }
    if (c == QLatin1String("s")) {
        return press.shift ? EditorKeyAction::saveAs : EditorKeyAction::save;
    }
    if (c == QLatin1String("w")) {
        return EditorKeyAction::close;
    }
    return EditorKeyAction::none;
}

} // namespace

// none has to be listed, or the router would store an unknown key and report it as taken. An
// action added later waits for the image until it is named here.
bool keyWorksWithoutImage(EditorKeyAction action)
{
    switch (action) {
    case EditorKeyAction::none:
    case EditorKeyAction::swallow:
    case EditorKeyAction::cancel:
    case EditorKeyAction::close:
    case EditorKeyAction::zoomIn:
    case EditorKeyAction::zoomOut:
    case EditorKeyAction::fit:
    case EditorKeyAction::actualPixels:
        return true;
    default:
        return false;
    }
}

EditorKeyAction editorKeyDown(const EditorKeyPress& press, const EditorKeyContext& context)
{
    const bool isReturn = press.key == Qt::Key_Return || press.key == Qt::Key_Enter;
    if (press.key == Qt::Key_Escape) {
        return EditorKeyAction::cancel;
    }
    if (isReturn && context.stitchDraft) {
        return EditorKeyAction::finishStitch;
    }
    if (isReturn && context.watermarkDraft) {
        return EditorKeyAction::applyWatermark;
    }
    if (press.key == Qt::Key_Space && context.watermarkDraft && !press.ctrl && !press.alt && !press.meta) {
        // A held Space repeats; once the preview is on, the repeats are taken without switching it
        // on again.
        return context.spacePreview ? EditorKeyAction::swallow : EditorKeyAction::spacePreviewOn;
    }
    if (isReturn) {
        // Annotating outranks the inspection modes, so Return finishes it even while one of them
        // is set.
        if (context.annotating) {
            return EditorKeyAction::done;
        }
        switch (context.inspectionMode) {
        case 1:
            return EditorKeyAction::copyHoveredColor;
        case 3:
            return EditorKeyAction::copyRulerMeasurement;
        case 2:
            return EditorKeyAction::copyAllText;
        default:
            return EditorKeyAction::copyAndClose;
        }
    }
    if (!press.ctrl && !press.alt && !press.meta) {
        // By the key (any layout's I, T and R position) or by the typed letter.
        if (press.physical == QLatin1Char('i') || press.characters == QLatin1String("i")) {
            return EditorKeyAction::picker;
        }
        if (press.physical == QLatin1Char('t') || press.characters == QLatin1String("t")) {
            return EditorKeyAction::text;
        }
        if (press.physical == QLatin1Char('r') || press.characters == QLatin1String("r")) {
            return EditorKeyAction::ruler;
        }
    }
    return shortcut(press, context);
}

EditorKeyAction editorKeyUp(const EditorKeyPress& press, const EditorKeyContext& context)
{
    // Modifiers are ignored, so the preview also ends when Ctrl went down while Space was held.
    if (press.key == Qt::Key_Space && context.spacePreview) {
        return EditorKeyAction::swallow;
    }
    return EditorKeyAction::none;
}

// Goes from the innermost layer outwards. With a stroke begun in annotate mode and nothing else
// open, successive calls give stroke, annotate and then close, as each step clears its own flag.
CancelStep cancelStep(const CancelContext& c)
{
    if (c.stitchDraft) {
        return CancelStep::stitch;
    }
    if (c.watermarkDraft) {
        return CancelStep::watermark;
    }
    if (c.noteBusy) {
        return CancelStep::noteDraft;
    }
    if (c.inspectionMode != 0) {
        return CancelStep::inspection;
    }
    if (c.unfinishedStroke) {
        return CancelStep::stroke;
    }
    if (c.annotating) {
        return CancelStep::annotate;
    }
    if (c.manual) {
        return CancelStep::manual;
    }
    return CancelStep::close;
}

} // namespace vq::editor
