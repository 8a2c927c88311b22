/*
 * Helpers for previews: a mapping from image pixels to the canvas, as a painter transform or for
 * one point, and the outline of a mask.
 */
#include "editor/tools/PreviewPainting.h"

#include <QPainter>
#include <QPen>

namespace vq::editor {

void paintInImageSpace(QPainter& painter, const QRectF& imageRect, QSizeF pixels)
{
    // Translating before scaling keeps the offset in canvas units. With 800 x 400 pixels shown at
    // (100, 50) in 400 x 200, pixel (80, 40) lands on (140, 70).
    painter.translate(imageRect.topLeft());
    painter.scale(imageRect.width() / pixels.width(), imageRect.height() / pixels.height());
}

QPointF imageToCanvas(QPointF p, const QRectF& imageRect, QSizeF pixels)
{
    return {imageRect.x() + p.x() * imageRect.width() / pixels.width(),
            imageRect.y() + p.y() * imageRect.height() / pixels.height()};
}

void drawMaskOutline(QPainter& painter, const QRectF& r)
{
    painter.setBrush(Qt::NoBrush);
    if (r.width() >= 1 && r.height() >= 1) {
        painter.setPen(QPen(QColor(0, 0, 0, 89), 1));
        // Half a pixel outwards here and inwards below puts the two one-pixel lines side by side
        // along the edge of r.
        painter.drawRect(r.adjusted(-0.5, -0.5, 0.5, 0.5));
    }
    if (r.width() >= 2 && r.height() >= 2) {
        QPen dashed(QColor(255, 255, 255, 230), 1);
        dashed.setDashPattern({4, 3});
        dashed.setDashOffset(0);
        painter.setPen(dashed);
        painter.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
    }
}

} // namespace vq::editor
