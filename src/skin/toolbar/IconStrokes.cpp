/*
 * Builds vector shapes and draws them through a QPainter for small icons. The polyline, rounded
 * rectangle and ellipse strokes each build a path and hand it to strokePath, so pen, caps and
 * joins are set in one place. The shape functions return bare paths that a caller can fill, stroke
 * or cut out. Nothing is kept between calls, and the functions that change the pen, brush or
 * composition mode restore the painter before they return.
 */
#include "skin/toolbar/IconStrokes.h"

#include "skin/RoundedRectPath.h"

#include <QPainter>
#include <QPainterPathStroker>

namespace vq::skin {

void strokePath(QPainter& painter, const QPainterPath& path, const QColor& colour, double width)
{
    QPen pen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.save();
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    painter.restore();
}

void strokePolyline(QPainter& painter, const QList<QPointF>& points, const QColor& colour, double width)
{
    // An empty list has no first point to start the path from.
    if (points.isEmpty()) {
        return;
    }
    QPainterPath path(points.first());
    for (qsizetype i = 1; i < points.size(); ++i) {
        path.lineTo(points[i]);
    }
    strokePath(painter, path, colour, width);
}

void strokeRoundedRect(QPainter& painter, const QRectF& rect, double radius, const QColor& colour, double width)
{
    strokePath(painter, roundedRectShape(rect, radius), colour, width);
}

void strokeEllipse(QPainter& painter, QPointF centre, double radius, const QColor& colour, double width)
{
    strokePath(painter, ellipseShape(centre, radius), colour, width);
}

void fillEllipse(QPainter& painter, QPointF centre, double radius, const QColor& colour)
{
    painter.fillPath(ellipseShape(centre, radius), colour);
}

void strokeCornerBrackets(QPainter& painter, const QColor& colour, double width)
{
    // Each bracket has arms of 5.7 - 2.2 = 3.5 units and sits 2.2 inside the box, so the far side
    // is 18 - 2.2 = 15.8.
    strokePolyline(painter, {{2.2, 5.7}, {2.2, 2.2}, {5.7, 2.2}}, colour, width);
    strokePolyline(painter, {{12.3, 2.2}, {15.8, 2.2}, {15.8, 5.7}}, colour, width);
    strokePolyline(painter, {{2.2, 12.3}, {2.2, 15.8}, {5.7, 15.8}}, colour, width);
    strokePolyline(painter, {{12.3, 15.8}, {15.8, 15.8}, {15.8, 12.3}}, colour, width);
}

QPainterPath roundedRectShape(const QRectF& rect, double radius)
{
    return continuousRoundedRectPath(rect, radius);
}

QPainterPath rectShape(const QRectF& rect)
{
    QPainterPath path;
    path.addRect(rect);
    return path;
}

QPainterPath ellipseShape(QPointF centre, double radius)
{
    QPainterPath path;
    path.addEllipse(centre, radius, radius);
    return path;
}

QPainterPath strokeShape(const QPainterPath& path, double width)
{
    // Same round caps and joins as strokePath, so the area matches a line stroked there at this
    // width.
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    return stroker.createStroke(path);
}

void clearShape(QPainter& painter, const QPainterPath& shape, double margin)
{
    painter.save();
    // Clear mode makes covered pixels transparent whatever the source colour is; black only has to
    // be opaque.
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.fillPath(shape, Qt::black);
    // A QPen of width 0 still draws a one-pixel line, so a zero margin has to skip the stroke.
    if (margin > 0) {
        // The pen is centred on the outline and only half of it falls outside: a margin of 1 needs
        // a width of 2.
        painter.setPen(QPen(Qt::black, 2 * margin, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(shape);
    }
    painter.restore();
}

} // namespace vq::skin
