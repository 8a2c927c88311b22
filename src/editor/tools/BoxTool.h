#pragma once

#include "editor/tools/ShapeTool.h"

namespace vq::editor {

// A stroked rectangle between the press and the release point.
class BoxTool : public ShapeTool {
public:
    using ShapeTool::ShapeTool;

    void paint(QPainter& painter, const ShapeAnnotation& shape, QSizeF imageSize) const override;
    // Only the four sides: a large box leaves most of the image inside it alone.
    QList<QRectF> changeAreas(const ShapeAnnotation& shape, QSizeF imageSize) const override;
    void drawPreview(QPainter& painter, const CanvasPreview& preview, const QImage& image,
                     const QRectF& imageRect) const override;
};

} // namespace vq::editor
