#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

class QPainter;

namespace vq::editor {

// The painter in image pixels over imageRect.
void paintInImageSpace(QPainter& painter, const QRectF& imageRect, QSizeF pixels);
// An image point in the canvas's coordinates.
QPointF imageToCanvas(QPointF p, const QRectF& imageRect, QSizeF pixels);
// A mask's dark and dashed white outline around r (canvas coordinates).
void drawMaskOutline(QPainter& painter, const QRectF& r);

} // namespace vq::editor
