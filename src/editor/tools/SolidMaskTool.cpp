/*
 * Covers a rectangle with a single colour, through the mask renderer for the image and as a plain
 * fill for the preview.
 */
#include "editor/tools/SolidMaskTool.h"

#include "editor/MaskRendering.h"
#include "editor/tools/CanvasPreview.h"

#include <QPainter>

namespace vq::editor {

QImage SolidMaskTool::masked(const QImage& image, const QRectF& rect, const foundation::MaskColor& colour) const
{
    return drawSolidMasks(image, {rect}, colour);
}

void SolidMaskTool::fillPreview(QPainter& painter, const CanvasPreview& preview, const QImage&, const QRectF&,
                                const QRectF& canvasRect) const
{
    // The preview has its colour in preview.maskColor, so the image and its rectangle are not
    // needed.
    painter.fillRect(canvasRect, preview.maskColor);
}

} // namespace vq::editor
