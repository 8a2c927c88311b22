#pragma once

#include "editor/tools/MaskTool.h"

namespace vq::editor {

// A mask of coarse blocks, each the mean colour of the pixels under it.
class MosaicMaskTool : public MaskTool {
public:
    using MaskTool::MaskTool;

protected:
    QImage masked(const QImage& image, const QRectF& rect, const foundation::MaskColor& colour) const override;
    // From the pixels of the image, not of a presentation base.
    void fillPreview(QPainter& painter, const CanvasPreview& preview, const QImage& image, const QRectF& imageRect,
                     const QRectF& canvasRect) const override;
};

} // namespace vq::editor
