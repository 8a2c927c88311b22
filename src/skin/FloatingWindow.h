#pragma once

#include <QWidget>

#include <functional>

class QKeyEvent;

namespace vq::skin {

// The borderless panel behind every floating surface: a frameless tool window that stays on
// top, can take keyboard focus but is never the application's primary window (closing it never
// quits the program). Its owner intercepts keys through three callbacks that answer true when
// they consume the event:
// - onKeyEquivalent sees key presses with Ctrl or Meta before shortcuts run;
// - onKey and onKeyUp see every key press and release before the focused control, unless a
//   text input has focus; a key nothing else handled reaches onKey once more at the window.
class FloatingWindow : public QWidget {
    Q_OBJECT
public:
    using KeyHandler = std::function<bool(QKeyEvent*)>;

    explicit FloatingWindow(QWidget* parent = nullptr, Qt::WindowFlags extraFlags = {});

    KeyHandler onKey;
    KeyHandler onKeyUp;
    KeyHandler onKeyEquivalent;

    static constexpr bool canBecomeKeyWindow() { return true; }
    static constexpr bool canBecomeMainWindow() { return false; }

    // A panel that shows and stays up without ever taking focus from the active window.
    void setNonActivating(bool nonActivating);
    // A panel through which every click reaches what lies beneath.
    // Both may be switched while the panel is shown: it stays shown, where it is.
    void setClickThrough(bool clickThrough);

    // True when the focused control takes typed text (line and text edits, and any widget that
    // accepts input methods), so typed keys belong to it first.
    static bool isTextInput(const QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void changeWindowFlag(Qt::WindowType flag, bool on);
    bool textInputHasFocus() const;
    static bool isKeyEquivalent(const QKeyEvent* event);

    // A key press whose shortcut override was consumed by onKeyEquivalent; Qt still delivers
    // the press itself, which must not reach anyone.
    struct Consumed {
        int key = 0;
        quint64 timestamp = 0;
        bool pending = false;
    } m_consumed;
};

} // namespace vq::skin
