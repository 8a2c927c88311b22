/*
 * Gives tools their defaults: a cross cursor, a gesture that does nothing, no preview and no
 * commit.
 */
#include "editor/tools/Tool.h"

namespace vq::editor {

Qt::CursorShape Tool::cursor(bool, bool) const
{
    return Qt::CrossCursor;
}

void Tool::press(ToolPointer&, QPointF) const {}

bool Tool::drag(ToolPointer&, QPointF) const
{
    return false;
}

QList<QPointF> Tool::release(ToolPointer&, QPointF) const
{
    // An empty list tells the caller there is nothing to commit.
    return {};
}

void Tool::drawPreview(QPainter&, const CanvasPreview&, const QImage&, const QRectF&) const {}

std::optional<ToolCommit> Tool::commit(const EditorState&, const ToolStroke&) const
{
    return std::nullopt;
}

} // namespace vq::editor
