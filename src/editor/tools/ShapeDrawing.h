#pragma once

#include "editor/ShapeAnnotation.h"

#include <QImage>
#include <QSizeF>

class QPainter;

namespace vq {

// The canvas and commit names of the three shape tools.
inline const QString kArrowTool = QStringLiteral("箭头");
inline const QString kBoxTool = QStringLiteral("方框");
inline const QString kPenTool = QStringLiteral("画笔");

// The width unit of boxes and pen strokes on an image: max(min(W, H) / 180, 3) pixels.
double shapeStrokeUnit(QSizeF imageSize);
// The line width of a box or pen stroke: the unit times the scale clamped to 0.4...3.
double shapeLineWidth(QSizeF imageSize, double strokeScale);

// Draws one shape in image pixels (the caller sets the transform): the arrow filled, the box and
// the pen stroked; a pen stroke of more than three points that ends within half a pixel of its
// start is closed. Nothing for no points or an unknown tool.
void drawShape(QPainter& painter, const ShapeAnnotation& shape, QSizeF imageSize);

// The areas of an image of that size outside which drawShapeIntoBitmap changes no pixel: a
// box's four sides, the whole reach of an arrow or a pen stroke (none for no points).
QList<QRect> shapeChangeAreas(const ShapeAnnotation& shape, QSize imageSize);

// A fresh bitmap holding source with the shape burned in. Taller images than the painter can
// address are drawn band by band. Throws the bitmap factory's PirkError.
QImage drawShapeIntoBitmap(const QImage& source, const ShapeAnnotation& shape);

} // namespace vq
