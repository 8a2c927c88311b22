/*
 * Translates the comparison's tool choice, mask style and key presses into toolbar groups, a
 * canvas tool, a button title and window actions. The functions keep no state of their own;
 * callers pass the active tool's toolbar identifier, where empty means viewing.
 */
#include "comparison/model/ComparisonTools.h"

#include "foundation/Localized.h"

namespace vq::comparison {

skin::ToolGroups comparisonToolGroups(const QString& activeTool)
{
    const QStringList output{QStringLiteral("copy"), QStringLiteral("save"), QStringLiteral("close")};
    if (activeTool.isEmpty()) {
        return {{arrowButton(), boxButton(), noteButton(), penButton(), QStringLiteral("ink")},
                {maskButton()},
                {QStringLiteral("undo")},
                output};
    }
    // The note button leaves the first group here and heads its own, so its colour and size sit
    // next to it.
    if (activeTool == noteButton()) {
        return {{arrowButton(), boxButton(), penButton(), QStringLiteral("ink")},
                {noteButton(), QStringLiteral("noteColor"), QStringLiteral("noteSize")},
                {maskButton()},
                {QStringLiteral("undo"), QStringLiteral("done")},
                output};
    }
    return {{arrowButton(), boxButton(), noteButton(), penButton(), QStringLiteral("ink")},
            {maskButton()},
            {QStringLiteral("undo"), QStringLiteral("done")},
            output};
}

editor::ToolId comparisonCanvasTool(const QString& activeTool, bool mosaic)
{
    const editor::Tool* tool = editor::toolRegistry().byToolbarId(activeTool);
    // An empty or unregistered identifier falls back to viewing.
    if (!tool) {
        return editor::ToolId::view;
    }
    // The pill has a single mask button, so the mosaic flag, not the button's identifier, decides
    // which mask tool the canvas gets.
    return editor::isMaskTool(tool->id()) ? editor::maskTool(mosaic) : tool->id();
}

QString maskButtonTitle(bool mosaic, const foundation::MaskColor& colour)
{
    // Mosaic is tested first, as the colour has no part in that look. A default-constructed colour
    // has its own fixed wording.
    const QString look = mosaic             ? foundation::localized(QStringLiteral("像素马赛克"))
        : colour != foundation::MaskColor{} ? foundation::localized(QStringLiteral("{0}遮盖"), {colour.menuTitle()})
                                            : foundation::localized(QStringLiteral("黑色遮盖"));
    return foundation::localized(QStringLiteral("框选遮挡 · 当前：{0}（右键或长按切换样式）"), {look});
}

ComparisonKey comparisonKeyAction(int key, Qt::KeyboardModifiers modifiers)
{
    if (key == Qt::Key_Escape) {
        return ComparisonKey::escape;
    }
    const bool command = modifiers & (Qt::ControlModifier | Qt::MetaModifier);
    // Shift+Tab can arrive as Key_Backtab or as Key_Tab with Shift, so both forms mean the
    // previous pane.
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        if (command || (modifiers & Qt::AltModifier)) {
            return ComparisonKey::none;
        }
        return key == Qt::Key_Backtab || (modifiers & Qt::ShiftModifier) ? ComparisonKey::previousPane
                                                                         : ComparisonKey::nextPane;
    }
    if (!command) {
        return ComparisonKey::none;
    }
    switch (key) {
    // Plus often needs Shift on the equals key, so either key code zooms in.
    case Qt::Key_Equal:
    case Qt::Key_Plus:
        return ComparisonKey::zoomIn;
    case Qt::Key_Minus:
        return ComparisonKey::zoomOut;
    case Qt::Key_0:
        return ComparisonKey::fit;
    case Qt::Key_1:
        return ComparisonKey::actualPixels;
    case Qt::Key_Z:
        // Z is the one key in this switch whose action depends on Shift.
        return modifiers & Qt::ShiftModifier ? ComparisonKey::redo : ComparisonKey::undo;
    case Qt::Key_C:
        return ComparisonKey::copy;
    case Qt::Key_S:
        return ComparisonKey::save;
    case Qt::Key_W:
        return ComparisonKey::close;
    default:
        return ComparisonKey::none;
    }
}

} // namespace vq::comparison
