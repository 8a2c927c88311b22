#pragma once

#include <QWidget>

namespace vq {

class InlineShortcutButton;
class ShortcutResetButton;

// One menu row's shortcut control: the reset button and the field, side by side, 24 points
// high. Beside a switch the field is narrower. Made by InlineShortcutEditor::createField.
class InlineShortcutField : public QWidget {
    Q_OBJECT
public:
    InlineShortcutField(InlineShortcutButton* button, ShortcutResetButton* reset, bool besideSwitch,
                        QWidget* parent = nullptr);

    InlineShortcutButton* button() const { return m_button; }
    ShortcutResetButton* resetButton() const { return m_reset; }

private:
    InlineShortcutButton* m_button;
    ShortcutResetButton* m_reset;
};

} // namespace vq
