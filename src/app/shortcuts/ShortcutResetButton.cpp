/*
 * Draws the small arrow button that belongs to one action and names it for tooltips and screen
 * readers; a click goes out through the signals of QAbstractButton, and no binding is changed
 * here.
 */
#include "app/shortcuts/ShortcutResetButton.h"

#include "app/shortcuts/ShortcutActions.h"
#include "app/AppLog.h"
#include "foundation/Localized.h"
#include "skin/menu/MenuSymbols.h"

#include <QPainter>

#include <algorithm>
#include <utility>

namespace vq::app {

ShortcutResetButton::ShortcutResetButton(ShortcutAction action, bool light, QWidget* parent)
    : QAbstractButton(parent), m_action(action), m_light(light)
{
    // A click must not pull the keyboard focus away from the widget that has it.
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(foundation::localized(QStringLiteral("恢复{0}默认快捷键"),
                                            {shortcutActionTitles().value(shortcutIndex(action))}));
    setAccessibleDescription(foundation::localized(QStringLiteral("恢复默认")));
    setToolTip(foundation::localized(QStringLiteral("恢复这一项的默认快捷键")));
    setObjectName(QStringLiteral("vorquell-shortcut-reset-%1").arg(shortcutIndex(action)));
}

// The registry's counter-clockwise arrow: the "back to the default" symbol.
void ShortcutResetButton::paintEvent(QPaintEvent*)
{
    const QColor tint = m_light ? QColor(103, 116, 132) : QColor(163, 169, 180);
    const QRectF area(rect());
    // The symbol is a centred square of at most 14: at the hinted size of 20 by 24 it is 14 wide,
    // and in a button 10 high it shrinks to 10.
    const double side = std::min({area.width(), area.height(), 14.0});
    const QRectF box(area.center().x() - side / 2, area.center().y() - side / 2, side, side);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    static bool reported = false;
    // The flag is shared by all these buttons and is set only after a failed drawing, so repeated
    // painting logs the warning once.
    if (!skin::drawMenuSymbol(painter, QStringLiteral("arrow.counterclockwise"), box, tint)
        && !std::exchange(reported, true)) {
        qCWarning(lcApp) << "the reset symbol is missing from the symbol registry";
    }
}

} // namespace vq::app
