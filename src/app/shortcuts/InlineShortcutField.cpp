/*
 * Places the reset button and the combination button side by side and refits itself on every
 * titleChanged, so a longer title moves the left edge and not the right one.
 */
#include "app/shortcuts/InlineShortcutField.h"

#include "app/shortcuts/InlineShortcutButton.h"
#include "app/shortcuts/ShortcutResetButton.h"

#include <algorithm>

namespace vq::app {

namespace {
// The reset button sits 24 points left of the field (22 beside a switch).
int fieldOffset(bool besideSwitch)
{
    return besideSwitch ? 22 : 24;
}
} // namespace

InlineShortcutField::InlineShortcutField(InlineShortcutButton* button, ShortcutResetButton* reset, bool besideSwitch,
                                         QWidget* parent)
    : QWidget(parent), m_button(button), m_reset(reset), m_besideSwitch(besideSwitch)
{
    m_reset->setParent(this);
    m_button->setParent(this);
    m_reset->setGeometry(0, 0, 20, 24);
    connect(m_button, &InlineShortcutButton::titleChanged, this, &InlineShortcutField::fitToTitle);
    // The button's first titleChanged came before this connection, so the first fit has to be
    // asked for.
    fitToTitle();
}

int InlineShortcutField::fieldWidth() const
{
    return m_button->neededWidth(minimumFieldWidth());
}

void InlineShortcutField::fitToTitle()
{
    const int buttonWidth = fieldWidth();
    const int total = fieldOffset(m_besideSwitch) + buttonWidth;
    m_button->setGeometry(fieldOffset(m_besideSwitch), 0, buttonWidth, 24);
    if (total == width() && minimumWidth() == total) {
        return;
    }
    const int right = x() + width();
    // Before the first fit the minimum width is 0 and there is no right edge to keep. Later, a
    // field at x 200 with width 110 that needs 124 has its right edge at 310 and moves to 186.
    const bool placed = minimumWidth() > 0;
    setFixedSize(total, 24);
    if (placed) {
        move(right - total, y());
    }
}

} // namespace vq::app
