#include "skin/FloatingWindow.h"

#include "platform/Pointer.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWindow>

namespace vq::skin {

FloatingWindow::FloatingWindow(QWidget* parent, Qt::WindowFlags extraFlags)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | extraFlags)
{
    setAttribute(Qt::WA_QuitOnClose, false);
    // Sees key events on their way into this window, before they reach the focused control.
    qApp->installEventFilter(this);
}

void FloatingWindow::setNonActivating(bool nonActivating)
{
    setAttribute(Qt::WA_ShowWithoutActivating, nonActivating);
    changeWindowFlag(Qt::WindowDoesNotAcceptFocus, nonActivating);
}

namespace {

// Marks the panels whose input region follows the click-through switch (others, like the
// shelf, set their own).
constexpr char kFollowsClickThrough[] = "vorquellInputFollowsClickThrough";

// Qt's switch (WindowTransparentForInput) cuts the input region to the window's size at the moment
// of the switch and keeps it through later resizes, so a panel that grows would take clicks only
// in its old corner. The region is set again after it, on the same connection: none at all when
// the panel takes the pointer, so it does so wherever it is drawn, at whatever size it has.
void applyInputRegion(QWidget& window)
{
    QWindow* handle = window.windowHandle();
    if (!handle || !handle->handle()) {
        return; // applied when the native window is shown
    }
    auto& pointer = platform::service<platform::Pointer>();
    if (window.testAttribute(Qt::WA_TransparentForMouseEvents)) {
        pointer.setInputRegion(handle, {});
    } else {
        pointer.clearInputRegion(handle);
    }
}

} // namespace

void FloatingWindow::setClickThrough(bool clickThrough)
{
    setAttribute(Qt::WA_TransparentForMouseEvents, clickThrough);
    changeWindowFlag(Qt::WindowTransparentForInput, clickThrough);
    setProperty(kFollowsClickThrough, true);
    applyInputRegion(*this);
}

void FloatingWindow::changeWindowFlag(Qt::WindowType flag, bool on)
{
    Qt::WindowFlags flags = windowFlags();
    flags.setFlag(flag, on);
    if (flags == windowFlags()) {
        return;
    }
    QWindow* handle = windowHandle();
    if (!handle) {
        setWindowFlags(flags); // no native window yet: it is made with these flags
        return;
    }
    // QWidget::setWindowFlags re-creates the native window and hides it, so a shown panel would
    // vanish. The native window takes the flags in place instead (on X11: its input shape and
    // input hint), and the widget is told without touching the window system again.
    overrideWindowFlags(flags);
    handle->setFlags(flags);
}

bool FloatingWindow::isTextInput(const QWidget* widget)
{
    if (!widget) {
        return false;
    }
    if (auto* line = qobject_cast<const QLineEdit*>(widget)) {
        return !line->isReadOnly();
    }
    if (auto* edit = qobject_cast<const QTextEdit*>(widget)) {
        return !edit->isReadOnly();
    }
    if (auto* plain = qobject_cast<const QPlainTextEdit*>(widget)) {
        return !plain->isReadOnly();
    }
    return widget->testAttribute(Qt::WA_InputMethodEnabled);
}

bool FloatingWindow::textInputHasFocus() const
{
    return isTextInput(focusWidget());
}

bool FloatingWindow::isKeyEquivalent(const QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Shift:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_CapsLock:
        return false; // a modifier going down on its own is no command yet
    default:
        return event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
    }
}

bool FloatingWindow::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::Show && watched == this && property(kFollowsClickThrough).toBool()) {
        applyInputRegion(*this); // the native window exists now and is not mapped yet
        return false;
    }
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride) {
        return false;
    }
    auto* key = static_cast<QKeyEvent*>(event);

    if (type == QEvent::ShortcutOverride) {
        // Sent to the focused object before shortcuts are tried; only the first delivery counts
        // (Qt offers it to the parents too).
        auto* widget = qobject_cast<QWidget*>(watched);
        const QWidget* target = focusWidget() ? focusWidget() : this;
        if (widget != target || widget->window() != this || !onKeyEquivalent || !isKeyEquivalent(key)) {
            return false;
        }
        const KeyHandler handler = onKeyEquivalent;
        if (!handler(key)) {
            return false;
        }
        // Accepting the override keeps shortcuts from running; the press that follows is dropped.
        m_consumed = {key->key(), key->timestamp(), true};
        key->accept();
        return true;
    }

    // The window of this panel receives each key event once, before any widget inside it.
    if (watched != windowHandle() || !windowHandle()) {
        return false;
    }
    if (type == QEvent::KeyPress && m_consumed.pending) {
        m_consumed.pending = false;
        if (m_consumed.key == key->key() && m_consumed.timestamp == key->timestamp()) {
            return true;
        }
    }
    if (textInputHasFocus()) {
        return false;
    }
    const KeyHandler handler = type == QEvent::KeyPress ? onKey : onKeyUp;
    return handler && handler(key);
}

void FloatingWindow::keyPressEvent(QKeyEvent* event)
{
    if (const KeyHandler handler = onKey; handler && handler(event)) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void FloatingWindow::keyReleaseEvent(QKeyEvent* event)
{
    if (const KeyHandler handler = onKeyUp; handler && handler(event)) {
        event->accept();
        return;
    }
    QWidget::keyReleaseEvent(event);
}

} // namespace vq::skin
