#pragma once

#include "editor/ShapeAnnotation.h"
#include "editor/tools/TwoPointTool.h"

namespace vq::editor {

// A tool that burns a vector shape in ink (arrow, box, pen): the commit draws the shape into
// the image and adds it to the vector record the screen draws, and the shape's own drawing
// serves both.
class ShapeTool : public TwoPointTool {
public:
    using TwoPointTool::TwoPointTool;

    std::optional<ToolCommit> commit(const EditorState& state, const ToolStroke& stroke) const override;

    // Draws a committed shape in image pixels (antialiased; the caller sets the transform).
    virtual void paint(QPainter& painter, const ShapeAnnotation& shape, QSizeF imageSize) const = 0;
    // The areas outside which the shape changes no pixel (unclipped): its whole reach by default.
    virtual QList<QRectF> changeAreas(const ShapeAnnotation& shape, QSizeF imageSize) const;

protected:
    // Whether a finished gesture is a shape (two ends far enough apart by default).
    virtual bool accepts(const QList<QPointF>& points) const;
};

} // namespace vq::editor
