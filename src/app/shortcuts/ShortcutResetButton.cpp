#include "app/shortcuts/ShortcutResetButton.h"

#include "app/shortcuts/ShortcutActions.h"
#include "foundation/Localized.h"

#include <QPainter>

#include <algorithm>

namespace vq {

ShortcutResetButton::ShortcutResetButton(int index, bool light, QWidget* parent)
    : QAbstractButton(parent), m_index(index), m_light(light)
{
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(localized(QStringLiteral("恢复{0}默认快捷键"), {shortcutActionTitles().value(index)}));
    setAccessibleDescription(localized(QStringLiteral("恢复默认")));
    setToolTip(localized(QStringLiteral("恢复这一项的默认快捷键")));
    setObjectName(QStringLiteral("vorquell-shortcut-reset-%1").arg(index));
}

// A counter-clockwise arrow: the "back to the default" symbol.
void ShortcutResetButton::paintEvent(QPaintEvent*)
{
    const QColor tint = m_light ? QColor(103, 116, 132) : QColor(163, 169, 180);
    const QRectF area(rect());
    const double side = std::min(area.width(), area.height()) * 0.55;
    const QRectF circle(area.center().x() - side / 2, area.center().y() - side / 2, side, side);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(tint, 1.4);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    // An open circle from the top round to the right, with the arrow head at the top.
    painter.drawArc(circle, 90 * 16, 290 * 16);
    const QPointF tip(circle.center().x(), circle.top());
    const double head = side * 0.32;
    painter.drawLine(tip, tip + QPointF(head, -head * 0.8));
    painter.drawLine(tip, tip + QPointF(head, head * 0.8));
}

} // namespace vq
