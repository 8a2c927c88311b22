#pragma once

#include <QPointer>
#include <QRect>
#include <QString>

class QWidget;

namespace vq::skin {

class FloatingWindow;
class HUDLabel;

// The tip of a menu's control: the program's own tip label in the opposite look to the menu's,
// wrapped over up to six lines, in a small panel under the control (above it when there is no room below) that never
// takes the focus or a click. Without a compositor the panel takes the label's outline as its shape.
class MenuTip {
public:
    explicit MenuTip(bool light);
    ~MenuTip();
    MenuTip(const MenuTip&) = delete;
    MenuTip& operator=(const MenuTip&) = delete;

    // Shows text for the control at control (Qt's global coordinates); an empty text hides.
    void show(const QString& text, const QRect& control, const QWidget* owner);
    void hide();
    bool isShown() const;
    // The control the tip is shown for, while it is shown.
    const QWidget* owner() const { return m_owner; }
    QString text() const;
    FloatingWindow* panel() const { return m_panel; }
    HUDLabel* label() const { return m_label; }

    // The widest the label gets, in points.
    static constexpr double kMaximumWidth = 340;

private:
    bool m_light;
    FloatingWindow* m_panel = nullptr;
    HUDLabel* m_label = nullptr;
    QPointer<const QWidget> m_owner;
};

} // namespace vq::skin
