#include "app/shortcuts/InlineShortcutField.h"

#include "app/shortcuts/InlineShortcutButton.h"
#include "app/shortcuts/ShortcutResetButton.h"

namespace vq {

InlineShortcutField::InlineShortcutField(InlineShortcutButton* button, ShortcutResetButton* reset,
                                         bool besideSwitch, QWidget* parent)
    : QWidget(parent), m_button(button), m_reset(reset)
{
    // The reset button sits 24 points left of the field (22 beside a switch).
    const int fieldWidth = besideSwitch ? 74 : 86;
    const int fieldX = besideSwitch ? 22 : 24;
    m_reset->setParent(this);
    m_button->setParent(this);
    m_reset->setGeometry(0, 0, 20, 24);
    m_button->setGeometry(fieldX, 0, fieldWidth, 24);
    setFixedSize(fieldX + fieldWidth, 24);
}

} // namespace vq
