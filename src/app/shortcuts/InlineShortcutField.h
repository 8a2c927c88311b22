#pragma once

#include <QWidget>

namespace vq::app {

class InlineShortcutButton;
class ShortcutResetButton;

// One menu row's shortcut control: the reset button and the field, side by side, 24 points
// high. The field is as wide as its combination (or, while recording, its prompt) needs, at
// least 86 points (74 beside a switch); it grows and shrinks leftwards, keeping its right edge.
// Made by InlineShortcutEditor::createField.
class InlineShortcutField : public QWidget {
    Q_OBJECT
public:
    InlineShortcutField(InlineShortcutButton* button, ShortcutResetButton* reset, bool besideSwitch,
                        QWidget* parent = nullptr);

    InlineShortcutButton* button() const { return m_button; }
    ShortcutResetButton* resetButton() const { return m_reset; }

    // The narrowest the field gets: 86 points, 74 beside a switch.
    static int minimumFieldWidth(bool besideSwitch) { return besideSwitch ? 74 : 86; }
    int minimumFieldWidth() const { return minimumFieldWidth(m_besideSwitch); }
    // The width of the combination button now.
    int fieldWidth() const;

private:
    // As wide as the button's titles need, never narrower than the minimum; the right edge stays.
    void fitToTitle();

    InlineShortcutButton* m_button;
    ShortcutResetButton* m_reset;
    bool m_besideSwitch;
};

} // namespace vq::app
