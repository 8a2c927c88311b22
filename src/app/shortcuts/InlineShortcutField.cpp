#include "app/shortcuts/InlineShortcutField.h"

#include "app/shortcuts/InlineShortcutButton.h"
#include "app/shortcuts/ShortcutResetButton.h"

#include <algorithm>

namespace vq {

namespace {
// The reset button sits 24 points left of the field (22 beside a switch).
int fieldOffset(bool besideSwitch)
{
    return besideSwitch ? 22 : 24;
}
} // namespace

InlineShortcutField::InlineShortcutField(InlineShortcutButton* button, ShortcutResetButton* reset,
                                         bool besideSwitch, QWidget* parent)
    : QWidget(parent), m_button(button), m_reset(reset), m_besideSwitch(besideSwitch)
{
    m_reset->setParent(this);
    m_button->setParent(this);
    m_reset->setGeometry(0, 0, 20, 24);
    connect(m_button, &InlineShortcutButton::titleChanged, this, &InlineShortcutField::fitToTitle);
    fitToTitle();
}

int InlineShortcutField::maximumFieldWidth(bool besideSwitch)
{
    return std::max(besideSwitch ? 74 : 86, InlineShortcutButton::widestTitleWidth());
}

void InlineShortcutField::fitToTitle()
{
    const int fieldWidth = m_button->neededWidth(minimumFieldWidth());
    const int total = fieldOffset(m_besideSwitch) + fieldWidth;
    m_button->setGeometry(fieldOffset(m_besideSwitch), 0, fieldWidth, 24);
    if (total == width() && minimumWidth() == total) {
        return;
    }
    const int right = x() + width();
    const bool placed = minimumWidth() > 0;
    setFixedSize(total, 24);
    if (placed) {
        move(right - total, y());
    }
}

} // namespace vq
