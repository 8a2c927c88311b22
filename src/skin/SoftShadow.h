#pragma once

#include <QColor>
#include <QPainterPath>
#include <QPointF>

class QPainter;

namespace vq::skin {

// Paints the blurred shadow of a shape, as a layer shadow with the given blur radius, offset
// (y down) and colour would show it around the shape.
void drawSoftShadow(QPainter& painter, const QPainterPath& shape, double radius, QPointF offset, const QColor& colour);

} // namespace vq::skin
