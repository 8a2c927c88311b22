/*
 * Adds four line drawings to the skin's symbol registry, each as a function that paints in the
 * colour it is handed. They share one round-capped pen, so their strokes match.
 */
#include "support/about/AboutSymbols.h"

#include "skin/toolbar/SymbolRegistry.h"

#include <QPainter>
#include <QPainterPath>

namespace vq::support {

namespace {

QPen line(const QColor& colour)
{
    QPen pen(colour, 1.6);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

} // namespace

void registerAboutSymbols()
{
    // One name stands for the whole set: if "globe" is already registered, none of the four is
    // added.
    if (skin::hasSymbol(QStringLiteral("globe"))) {
        return;
    }
    skin::registerSymbol(QStringLiteral("arrow.triangle.2.circlepath"), [](QPainter& p, const QColor& c) {
        p.setPen(line(c));
        // Qt measures arcs in sixteenths of a degree, anticlockwise from three o'clock: these run
        // from 30 to 180 and from 210 to 360 degrees, and the arrowheads sit by the two gaps.
        p.drawArc(QRectF(3, 3, 12, 12), 30 * 16, 150 * 16);
        p.drawArc(QRectF(3, 3, 12, 12), 210 * 16, 150 * 16);
        p.setBrush(c);
        p.setPen(Qt::NoPen);
        p.drawPolygon(QPolygonF({QPointF(14.8, 2.6), QPointF(15.6, 7.4), QPointF(11.2, 6.4)}));
        p.drawPolygon(QPolygonF({QPointF(3.2, 15.4), QPointF(2.4, 10.6), QPointF(6.8, 11.6)}));
    });
    skin::registerSymbol(QStringLiteral("exclamationmark.bubble"), [](QPainter& p, const QColor& c) {
        QPainterPath bubble;
        bubble.addRoundedRect(QRectF(2, 2.5, 14, 10.5), 3, 3);
        bubble.moveTo(5, 13);
        bubble.lineTo(4.5, 16.5);
        bubble.lineTo(9, 13);
        p.setPen(line(c));
        p.drawPath(bubble);
        p.drawLine(QPointF(9, 5), QPointF(9, 8.6));
        // The round cap turns this point into a dot 1.6 across.
        p.drawPoint(QPointF(9, 10.8));
    });
    skin::registerSymbol(QStringLiteral("globe"), [](QPainter& p, const QColor& c) {
        p.setPen(line(c));
        p.drawEllipse(QRectF(2, 2, 14, 14));
        p.drawEllipse(QRectF(6, 2, 6, 14));
        p.drawLine(QPointF(2, 9), QPointF(16, 9));
    });
    skin::registerSymbol(QStringLiteral("envelope"), [](QPainter& p, const QColor& c) {
        p.setPen(line(c));
        p.drawRoundedRect(QRectF(2, 4, 14, 10), 2, 2);
        p.drawPolyline(QPolygonF({QPointF(2.5, 5), QPointF(9, 10), QPointF(15.5, 5)}));
    });
}

} // namespace vq::support
