/*
 * Supplies the colours, the pixel-sized font and the two shapes that the shortcut field is drawn
 * with, holding no state between calls.
 */
#include "app/shortcuts/ShortcutLook.h"

#include <QPainter>

#include <cmath>

namespace vq::shortcutlook {

QColor accent() { return QColor(0x0A, 0x84, 0xFF); }
QColor alertRed() { return QColor(0xFF, 0x45, 0x3A); }
QColor resetTint(bool light) { return light ? QColor(103, 116, 132) : QColor(163, 169, 180); }

QFont systemFont(double pixels)
{
    QFont font;
    // Qt takes no pixel size below 1, so 0.3 becomes 1; 12.5 rounds to 13.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixels))));
    return font;
}

QPainterPath roundedRect(const QRectF& rect, double radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

void drawResetSymbol(QPainter& painter, const QRectF& rect, const QColor& color)
{
    const double side = std::min(rect.width(), rect.height()) * 0.55;
    const QRectF circle(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, 1.4);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    // An open circle from the top, counter-clockwise, with the arrow head at its start.
    painter.drawArc(circle, 90 * 16, 290 * 16);
    // Qt counts arc angles in sixteenths of a degree. The 290 degrees from the top leave 70 open
    // at the upper right, and both strokes of the head run from the top into that gap.
    const QPointF tip(circle.center().x(), circle.top());
    const double head = side * 0.32;
    painter.drawLine(tip, tip + QPointF(head, -head * 0.8));
    painter.drawLine(tip, tip + QPointF(head, head * 0.8));
    painter.restore();
}

} // namespace vq::shortcutlook
