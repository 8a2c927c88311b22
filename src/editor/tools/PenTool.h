#pragma once

#include "editor/tools/ShapeTool.h"

namespace vq::editor {

// A freehand stroke through every point of the drag; a hold snaps it to a regular shape (the
// pen's snap). Any stroke of two points commits, however short.
class PenTool : public ShapeTool {
public:
    using ShapeTool::ShapeTool;

    void press(ToolPointer& pointer, QPointF p) const override;
    bool drag(ToolPointer& pointer, QPointF p) const override;
    void paint(QPainter& painter, const ShapeAnnotation& shape, QSizeF imageSize) const override;
    void drawPreview(QPainter& painter, const CanvasPreview& preview, const QImage& image,
                     const QRectF& imageRect) const override;

protected:
    bool accepts(const QList<QPointF>& points) const override;
};

} // namespace vq::editor
