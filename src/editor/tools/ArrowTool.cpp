/*
 * Fills an arrow between the first and last point, either into the image or as a live preview.
 * Both routes build the outline with the same function in image pixels, so their shapes agree for
 * equal points and scale. The point list must not be empty.
 */
#include "editor/tools/ArrowTool.h"

#include "annotations/ArrowPath.h"
#include "editor/tools/CanvasPreview.h"
#include "editor/tools/PreviewPainting.h"

#include <QPainter>
#include <QPainterPath>

namespace vq::editor {

void ArrowTool::paint(QPainter& painter, const ShapeAnnotation& shape, QSizeF imageSize) const
{
    if (auto path = annotations::arrowPath(shape.points.first(), shape.points.last(), imageSize.width(),
                                           imageSize.height(), shape.strokeScale)) {
        // Where parts of the outline overlap in the same direction, the default odd-even rule
        // would leave holes.
        path->setFillRule(Qt::WindingFill);
        painter.fillPath(*path, shape.color);
    }
}

void ArrowTool::drawPreview(QPainter& painter, const CanvasPreview& preview, const QImage& image,
                            const QRectF& imageRect) const
{
    const QSizeF pixels = image.size();
    if (auto path = annotations::arrowPath(preview.points.first(), preview.points.last(), pixels.width(),
                                           pixels.height(), preview.strokeScales.forTool(id()))) {
        // The path is in image pixels, so the painter must be switched to that space before the
        // fill.
        paintInImageSpace(painter, imageRect, pixels);
        painter.setRenderHint(QPainter::Antialiasing, true);
        path->setFillRule(Qt::WindingFill);
        painter.fillPath(*path, preview.ink);
    }
}

} // namespace vq::editor
