#pragma once

#include <QWidget>

namespace vq {

class InlineShortcutButton;
class ShortcutResetButton;

// One menu row's shortcut control: the reset button and the field, side by side, 24 points
// high. The field is as wide as its combination needs, at least 86 points (74 beside a switch).
// Made by InlineShortcutEditor::createField.
class InlineShortcutField : public QWidget {
    Q_OBJECT
public:
    InlineShortcutField(InlineShortcutButton* button, ShortcutResetButton* reset, bool besideSwitch,
                        QWidget* parent = nullptr);

    InlineShortcutButton* button() const { return m_button; }
    ShortcutResetButton* resetButton() const { return m_reset; }

    // The narrowest the field gets: 86 points, 74 beside a switch.
    int minimumFieldWidth() const { return m_besideSwitch ? 74 : 86; }
    // The widest it may get (the longest combination the editor accepts fits).
    static int maximumFieldWidth(bool besideSwitch);

private:
    // As wide as the button's titles need, never narrower than the minimum; the right edge stays.
    void fitToTitle();

    InlineShortcutButton* m_button;
    ShortcutResetButton* m_reset;
    bool m_besideSwitch;
};

} // namespace vq
