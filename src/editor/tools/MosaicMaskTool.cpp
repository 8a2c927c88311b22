/*
 * Supplies the mosaic look for a mask, both committed and live. The commit draws blocks into a new
 * bitmap, while the preview stretches a small image of cells over the canvas rectangle.
 */
#include "editor/tools/MosaicMaskTool.h"

#include "editor/MaskRendering.h"
#include "editor/tools/CanvasPreview.h"

#include <QPainter>

namespace vq::editor {

QImage MosaicMaskTool::masked(const QImage& image, const QRectF& rect, const foundation::MaskColor&) const
{
    QImage bitmap = bitmapHolding(image);
    drawMosaicMasks(bitmap, {rect}, image);
    return bitmap;
}

void MosaicMaskTool::fillPreview(QPainter& painter, const CanvasPreview& preview, const QImage& image, const QRectF&,
                                 const QRectF& canvasRect) const
{
    // The points are in image pixels, and a drag up or left needs normalising.
    const QImage cells = mosaicPreviewImage(image, QRectF(preview.points.first(), preview.points.last()).normalized());
    if (!cells.isNull()) {
        painter.save();
        // Smoothing would blur the cells into each other when they are scaled up.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(canvasRect, cells);
        painter.restore();
    }
}

} // namespace vq::editor
