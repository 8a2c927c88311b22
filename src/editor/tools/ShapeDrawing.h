#pragma once

#include "editor/ShapeAnnotation.h"

#include <QImage>
#include <QSizeF>

class QPainter;

namespace vq::editor {

// The width unit of boxes and pen strokes on an image: max(min(W, H) / 180, 3) pixels.
double shapeStrokeUnit(QSizeF imageSize);
// The line width of a box or pen stroke: the unit times the scale clamped to 0.4...3.
double shapeLineWidth(QSizeF imageSize, double strokeScale);

// Margin beyond any stroke or arrow head around a shape's points.
double shapePad(QSizeF imageSize);
// The area a shape can touch: its points' bounds grown by the pad.
QRectF shapeReach(const ShapeAnnotation& shape, QSizeF imageSize);

// Draws one shape in image pixels (the caller sets the transform), as its tool draws it (the
// arrow filled, the box and the pen stroked). Nothing for no points or a tool of no shape.
void drawShape(QPainter& painter, const ShapeAnnotation& shape, QSizeF imageSize);

// The areas of an image of that size outside which drawShapeIntoBitmap changes no pixel, as the
// shape's tool gives them (a box's four sides, the whole reach of others), clipped to the image;
// none for no points.
QList<QRect> shapeChangeAreas(const ShapeAnnotation& shape, QSize imageSize);

// A fresh bitmap holding source with the shape burned in. Taller images than the painter can
// address are drawn band by band. Throws the bitmap factory's PirkError.
QImage drawShapeIntoBitmap(const QImage& source, const ShapeAnnotation& shape);

} // namespace vq::editor
