/*
 * Strokes a rectangle between the first and last point and reports the areas that the stroke
 * touches. The final drawing works in image pixels, while the preview works in canvas coordinates
 * and scales its line width to match.
 */
#include "editor/tools/BoxTool.h"

#include "editor/tools/CanvasPreview.h"
#include "editor/tools/ShapeDrawing.h"

#include <QPainter>
#include <QPen>

namespace vq::editor {

void BoxTool::paint(QPainter& painter, const ShapeAnnotation& shape, QSizeF imageSize) const
{
    painter.setPen(
        QPen(shape.color, shapeLineWidth(imageSize, shape.strokeScale), Qt::SolidLine, Qt::SquareCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    // Normalised because a drag up or to the left gives a negative height or width.
    painter.drawRect(QRectF(shape.points.first(), shape.points.last()).normalized());
}

QList<QRectF> BoxTool::changeAreas(const ShapeAnnotation& shape, QSizeF imageSize) const
{
    const QRectF box = QRectF(shape.points.first(), shape.points.last()).normalized();
    const double pad = shapePad(imageSize);
    const QRectF grown = box.adjusted(-pad, -pad, pad, pad);
    // Each strip is 2 x pad thick and centred on its side. With a pad of 5, a top side at y = 100
    // gives 95 to 105; the strips overlap at the corners.
    return {QRectF(grown.left(), grown.top(), grown.width(), 2 * pad),
            QRectF(grown.left(), box.bottom() - pad, grown.width(), 2 * pad),
            QRectF(grown.left(), grown.top(), 2 * pad, grown.height()),
            QRectF(box.right() - pad, grown.top(), 2 * pad, grown.height())};
}

void BoxTool::drawPreview(QPainter& painter, const CanvasPreview& preview, const QImage& image,
                          const QRectF& imageRect) const
{
    const QSizeF pixels = image.size();
    // The width in image pixels times the display scale: an image 2000 wide shown 500 wide gets a
    // quarter of it.
    const double width =
        shapeStrokeUnit(pixels) * preview.strokeScales.forTool(id()) * imageRect.width() / pixels.width();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(preview.ink, width, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(canvasRect(preview.points, imageRect, pixels));
}

} // namespace vq::editor
