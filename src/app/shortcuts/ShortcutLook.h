#pragma once

#include <QColor>
#include <QFont>
#include <QPainterPath>

class QPainter;

namespace vq::shortcutlook {

// Colours, font and shapes of the inline shortcut field, kept in one place until the shared
// palette and drawing helpers are in.
QColor accent();     // the accent blue #0A84FF
QColor alertRed();   // the failure red #FF453A
QColor resetTint(bool light);
// A font whose em is pixels high.
QFont systemFont(double pixels);
QPainterPath roundedRect(const QRectF& rect, double radius);
// A counter-clockwise arrow: the "back to the default" symbol.
void drawResetSymbol(QPainter& painter, const QRectF& rect, const QColor& color);

} // namespace vq::shortcutlook
