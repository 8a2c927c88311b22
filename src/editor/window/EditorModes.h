#pragma once

#include "editor/tools/ToolId.h"
#include "skin/toolbar/ToolbarLayout.h"

#include <QSet>
#include <QSize>
#include <QString>

#include <optional>

namespace vq::editor {

// The editor's modes, in their order of precedence.
enum class EditorMode { stitch, watermark, annotateNote, annotate, preview };

// Inspection tools of the preview mode.
enum class InspectionMode : quint8 { none = 0, picker = 1, text = 2, ruler = 3 };

// The fields of an editor that decide its mode, its toolbar and its canvas tool.
struct EditorModeInputs {
    bool stitchDraft = false;
    bool stitchVertical = true;
    bool watermarkDraft = false;
    bool watermarkHasMark = false;
    bool watermarkIsLogo = false;
    bool annotating = false;
    ToolId annotation = ToolId::arrow; // the annotation tool chosen (a mask stands for either style)
    bool busy = false;
    InspectionMode inspection = InspectionMode::none;
    bool manual = false;
    bool hasSmartRects = false;
    bool historyEmpty = true;
    bool cardPreview = false; // a card theme (light or dark) is shown
    bool mosaicStyle = false; // the "redactionStyle" preference reads "mosaic"
};

EditorMode editorMode(const EditorModeInputs& in);

// The inspection a tool stands for, or nullopt for a tool of no inspection.
std::optional<InspectionMode> inspectionModeOf(ToolId tool);

// The toolbar's groups of a mode.
skin::ToolGroups toolbarGroups(EditorMode mode);

// The identifiers shown active.
QSet<QString> activeButtons(const EditorModeInputs& in);

// Whether a button is enabled.
bool buttonEnabled(const QString& identifier, const EditorModeInputs& in);

// The canvas tool.
ToolId canvasTool(const EditorModeInputs& in);

// Whether the note interaction takes input.
bool noteInteractionEnabled(const EditorModeInputs& in);

// The tooltip of the buttons whose title follows the editor's state (already localised);
// empty: the button keeps its own default. maskStyleTitle and strokeLabel come from the editor.
QString buttonTitle(const QString& identifier, const EditorModeInputs& in, const QString& maskStyleTitle,
                    const QString& strokeLabel);

// The note size stepper for an image of pixels and the current font size.
struct NoteSizeStepper {
    double smallest;
    double largest;
    QString text;
    bool canDecrease;
    bool canIncrease;
};
NoteSizeStepper noteSizeStepper(const QSize& pixels, double fontSize);

} // namespace vq::editor
