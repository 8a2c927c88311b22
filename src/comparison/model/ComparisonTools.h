#pragma once

#include "editor/tools/ToolRegistry.h"
#include "foundation/MaskColor.h"
#include "skin/toolbar/ToolbarLayout.h"

#include <QString>

namespace vq::comparison {

// The annotation tools of the comparison pill, by their toolbar identifiers; an empty tool
// means viewing only.
inline QString arrowButton()
{
    return editor::toolbarId(editor::ToolId::arrow);
}
inline QString boxButton()
{
    return editor::toolbarId(editor::ToolId::box);
}
inline QString penButton()
{
    return editor::toolbarId(editor::ToolId::pen);
}
inline QString noteButton()
{
    return editor::toolbarId(editor::ToolId::note);
}
inline QString maskButton()
{
    return editor::toolbarId(editor::ToolId::solidMask);
}

// The pill's groups for the tool in use: "done" only while a tool is in use, and the note
// tool's colour and size beside it while it is.
skin::ToolGroups comparisonToolGroups(const QString& activeTool);

// The canvas tool every pane draws with (the view tool while viewing; the mask tool of the mask
// style).
editor::ToolId comparisonCanvasTool(const QString& activeTool, bool mosaic);

// The mask button's title: the current look, and how to change it.
QString maskButtonTitle(bool mosaic, const foundation::MaskColor& colour);

// What a key press does in the window.
enum class ComparisonKey {
    none,
    escape,
    nextPane,
    previousPane,
    zoomIn,
    zoomOut,
    fit,
    actualPixels,
    undo,
    redo,
    copy,
    save,
    close,
};
// Esc with any modifiers; Tab and Shift+Tab without Ctrl, Alt or Meta; with Ctrl (or Meta) the
// zoom keys (= + - 0 1), Z (with Shift: redo), C, S and W. Everything else is none.
ComparisonKey comparisonKeyAction(int key, Qt::KeyboardModifiers modifiers);

} // namespace vq::comparison
