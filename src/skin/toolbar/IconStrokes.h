#pragma once

#include <QColor>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

class QPainter;

namespace vq::skin {

// Small drawing steps shared by the toolbar's symbols and icons: round caps and joins throughout.

void strokePath(QPainter& painter, const QPainterPath& path, const QColor& colour, double width);
void strokePolyline(QPainter& painter, const QList<QPointF>& points, const QColor& colour, double width);
void strokeRoundedRect(QPainter& painter, const QRectF& rect, double radius, const QColor& colour, double width);
void strokeEllipse(QPainter& painter, QPointF centre, double radius, const QColor& colour, double width);
void fillEllipse(QPainter& painter, QPointF centre, double radius, const QColor& colour);

// Four corner brackets framing the 18 x 18 box (the selection frame of several icons).
void strokeCornerBrackets(QPainter& painter, const QColor& colour, double width);

QPainterPath roundedRectShape(const QRectF& rect, double radius);
QPainterPath rectShape(const QRectF& rect);
QPainterPath ellipseShape(QPointF centre, double radius);
// The area a stroke of the path covers.
QPainterPath strokeShape(const QPainterPath& path, double width);
// Clears the pixels of the shape grown by margin (cut-outs in an icon's own image).
void clearShape(QPainter& painter, const QPainterPath& shape, double margin);

} // namespace vq::skin
