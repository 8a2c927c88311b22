#include "app/shortcuts/ShortcutResetButton.h"

#include "app/shortcuts/ShortcutActions.h"
#include "app/shortcuts/ShortcutLook.h"
#include "foundation/Localized.h"

#include <QPainter>

namespace vq {

ShortcutResetButton::ShortcutResetButton(int index, bool light, QWidget* parent)
    : QAbstractButton(parent), m_index(index), m_light(light)
{
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(localized(QStringLiteral("恢复")) + shortcutActionTitles().value(index)
                      + localized(QStringLiteral("默认快捷键")));
    setAccessibleDescription(localized(QStringLiteral("恢复默认")));
    setToolTip(localized(QStringLiteral("恢复这一项的默认快捷键")));
    setObjectName(QStringLiteral("vorquell-shortcut-reset-%1").arg(index));
}

void ShortcutResetButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    shortcutlook::drawResetSymbol(painter, rect(), shortcutlook::resetTint(m_light));
}

} // namespace vq
