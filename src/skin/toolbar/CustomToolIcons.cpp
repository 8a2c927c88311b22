/*
 * Paints a fixed set of toolbar glyphs from hard-coded coordinates, all in white.
 * drawCustomToolIcon() turns on antialiasing and picks one glyph function by identifier, and that
 * function strokes and fills straight onto the caller's painter. hasCustomToolIcon() keeps its own
 * list of the same identifiers, so a new glyph has to be added to both the list and the branches:
 * one missing from the branches would be announced and then draw nothing.
 */
#include "skin/toolbar/CustomToolIcons.h"

#include "skin/toolbar/IconStrokes.h"

#include <QPainter>

namespace vq::skin {

namespace {

QColor white(double alpha = 1.0)
{
    return QColor::fromRgbF(1, 1, 1, float(alpha));
}

void fillSquare(QPainter& p, QPointF origin, double side, double radius, double alpha)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(origin, QSizeF(side, side)), radius, radius);
    p.fillPath(path, white(alpha));
}

void done(QPainter& p)
{
    strokePolyline(p, {{3.7, 9.6}, {7.4, 13.3}, {14.5, 5.1}}, white(), 1.9);
}

void mosaic(QPainter& p)
{
    strokeCornerBrackets(p, white(), 1.55);
    // Two equal pairs on the diagonals, told apart only by opacity. The squares span 5.2 to 8.7
    // and 9.3 to 12.8, which leaves a gap of 0.6 and centres the block on 9, the middle of the
    // box.
    fillSquare(p, {5.2, 5.2}, 3.5, 0.75, 0.96);
    fillSquare(p, {9.3, 5.2}, 3.5, 0.75, 0.32);
    fillSquare(p, {5.2, 9.3}, 3.5, 0.75, 0.32);
    fillSquare(p, {9.3, 9.3}, 3.5, 0.75, 0.96);
}

void redact(QPainter& p)
{
    QPainterPath eye(QPointF(1.4, 9));
    // The control points at 2.5 and 15.5 pull the lids without being reached: halfway along, y is
    // 0.25 * 9 + 0.75 * 2.5 = 4.125 above and 13.875 below.
    eye.cubicTo(4.8, 2.5, 13.2, 2.5, 16.6, 9);
    eye.cubicTo(13.2, 15.5, 4.8, 15.5, 1.4, 9);
    eye.closeSubpath();
    strokePath(p, eye, white(0.94), 1.65);
    fillSquare(p, {5.95, 5.95}, 2.8, 0.65, 0.98);
    fillSquare(p, {9.25, 5.95}, 2.8, 0.65, 0.36);
    fillSquare(p, {5.95, 9.25}, 2.8, 0.65, 0.36);
    fillSquare(p, {9.25, 9.25}, 2.8, 0.65, 0.98);
}

void arrow(QPainter& p)
{
    // The shaft and the tip of the head lie on one diagonal, x + y = 18. The shaft ends at (12.6,
    // 5.4), past the notch at (11.6, 6.4), so it runs into the filled head without a gap.
    strokePolyline(p, {{3.4, 14.6}, {12.6, 5.4}}, white(), 1.75);
    QPainterPath head(QPointF(15, 3));
    head.lineTo(13.2, 9.9);
    head.cubicTo(12.4, 8.2, 12.1, 7, 11.6, 6.4);
    head.cubicTo(11, 5.9, 9.8, 5.6, 8.1, 4.8);
    head.closeSubpath();
    p.fillPath(head, white());
}

void watermarkMargin(QPainter& p)
{
    QPainterPath corner(QPointF(2.6, 12.2));
    corner.lineTo(2.6, 4.2);
    corner.cubicTo(2.6, 3.1, 3.1, 2.6, 4.2, 2.6);
    corner.lineTo(12.2, 2.6);
    strokePath(p, corner, white(), 1.65);
    strokePolyline(p, {{5.5, 5.5}, {7.7, 7.7}}, white(), 1.35);
    QPainterPath square;
    square.addRoundedRect(QRectF(9.2, 9.2, 6.2, 6.2), 1.6, 1.6);
    strokePath(p, square, white(), 1.5);
}

void watermarkText(QPainter& p)
{
    strokePolyline(p, {{5.6, 1.8}, {6.5, 3.1}}, white(), 1.45);
    strokePolyline(p, {{1.7, 4.3}, {10.3, 3.9}}, white(), 1.45);
    QPainterPath left(QPointF(8.2, 4.2));
    left.cubicTo(7.5, 7.4, 5, 9.6, 2, 10.7);
    strokePath(p, left, white(), 1.45);
    QPainterPath right(QPointF(4.1, 4.3));
    right.cubicTo(5.2, 6.8, 7.2, 8.8, 9.7, 10.1);
    strokePath(p, right, white(), 1.45);
    strokePolyline(p, {{9.6, 16}, {13, 7.9}, {16.4, 16}}, white(), 1.5);
    strokePolyline(p, {{10.8, 13.4}, {15.2, 13.4}}, white(), 1.4);
}

} // namespace

bool hasCustomToolIcon(const QString& identifier)
{
    static const QStringList custom = {"done", "manual", "redact", "wmMargin", "wmText", "hud.mask", "hud.arrow"};
    return custom.contains(identifier);
}

void drawCustomToolIcon(QPainter& painter, const QString& identifier)
{
    painter.setRenderHint(QPainter::Antialiasing);
    if (identifier == QLatin1String("done")) {
        done(painter);
    } else if (identifier == QLatin1String("manual") || identifier == QLatin1String("hud.mask")) {
        mosaic(painter);
    } else if (identifier == QLatin1String("redact")) {
        redact(painter);
    } else if (identifier == QLatin1String("hud.arrow")) {
        arrow(painter);
    } else if (identifier == QLatin1String("wmMargin")) {
        watermarkMargin(painter);
    } else if (identifier == QLatin1String("wmText")) {
        watermarkText(painter);
    }
}

} // namespace vq::skin
