#pragma once

#include "editor/tools/ShapeTool.h"

namespace vq::editor {

// A filled arrow from the press to the release point.
class ArrowTool : public ShapeTool {
public:
    using ShapeTool::ShapeTool;

    void paint(QPainter& painter, const ShapeAnnotation& shape, QSizeF imageSize) const override;
    void drawPreview(QPainter& painter, const CanvasPreview& preview, const QImage& image,
                     const QRectF& imageRect) const override;
};

} // namespace vq::editor
