#pragma once

#include "editor/tools/MaskTool.h"

namespace vq::editor {

// A mask of one colour (black unless chosen otherwise).
class SolidMaskTool : public MaskTool {
public:
    using MaskTool::MaskTool;

protected:
    QImage masked(const QImage& image, const QRectF& rect, const foundation::MaskColor& colour) const override;
    void fillPreview(QPainter& painter, const CanvasPreview& preview, const QImage& image, const QRectF& imageRect,
                     const QRectF& canvasRect) const override;
};

} // namespace vq::editor
