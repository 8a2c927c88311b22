#include "shelf/views/ShelfWindow.h"

#include "foundation/Localized.h"
#include "platform/Compositing.h"
#include "platform/KeyCodes.h"
#include "shelf/ShelfLog.h"
#include "shelf/views/ShelfCursors.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>

namespace vq::shelf {

ShelfWindow::ShelfWindow(QWidget* parent) : skin::FloatingWindow(parent)
{
    setWindowTitle(foundation::localized(QStringLiteral("Vorquell · 顶部展示架")));
    // With a compositor the panel is clear and the cards hang over the desktop; without one clear
    // pixels would show black, so the shelf paints an opaque backdrop instead. The panel is made
    // with an alpha channel either way: a compositor may start or stop while it exists, and its
    // window is never made again for that.
    setAttribute(Qt::WA_TranslucentBackground);
    setNonActivating(true);
    setMouseTracking(true);
    resize(208, 24);
    onKey = [this](QKeyEvent* event) { return handleKey(event); };
    onKeyEquivalent = [this](QKeyEvent* event) { return handleKeyEquivalent(event); };
}

void ShelfWindow::setContentView(QWidget* view)
{
    m_content = view;
    view->setParent(this);
    view->setGeometry(rect());
    view->setMouseTracking(true);
}

void ShelfWindow::setIgnoresMouseEvents(bool ignores)
{
    if (ignores == m_ignoresMouse) {
        return;
    }
    m_ignoresMouse = ignores;
    qCDebug(lcShelf) << (ignores ? "shelf lets every click through" : "shelf takes the mouse");
    if (ignores) {
        releaseEscape(); // a shelf that lets clicks through is not the pointer's
    } else if (m_holdEscape && isVisible()) {
        grabEscape();
    }
    // Only the content: toggling the window's input flag re-creates the X window, and Qt does
    // not give a window its input region back once it was taken away.
    if (m_content) {
        m_content->setAttribute(Qt::WA_TransparentForMouseEvents, ignores);
    }
}

bool ShelfWindow::handleKey(QKeyEvent* event)
{
    if (event->type() != QEvent::KeyPress || event->key() != Qt::Key_Escape) {
        return false;
    }
    // Escape is consumed even when nobody listens.
    Q_EMIT escapePressed();
    return true;
}

bool ShelfWindow::handleKeyEquivalent(QKeyEvent* event)
{
    // Exactly Ctrl+Q (Caps Lock does not count) does nothing here, so the shelf never quits the
    // program; other combinations go on.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    return event->type() == QEvent::KeyPress && mods == Qt::ControlModifier && event->key() == Qt::Key_Q;
}

bool ShelfWindow::event(QEvent* event)
{
    const bool handled = skin::FloatingWindow::event(event);
    switch (event->type()) {
    case QEvent::MouseMove:
        if (!static_cast<QMouseEvent*>(event)->buttons()) {
            Q_EMIT pointerMoved(static_cast<QMouseEvent*>(event)->position());
        }
        break;
    case QEvent::Enter:
        m_pointerInside = true;
        grabEscape();
        Q_EMIT pointerMoved(static_cast<QEnterEvent*>(event)->position());
        break;
    case QEvent::Leave:
        m_pointerInside = false;
        if (!m_holdEscape) {
            releaseEscape();
        }
        Q_EMIT pointerMoved(mapFromGlobal(QCursor::pos()).toPointF());
        break;
    case QEvent::Show:
        if (m_holdEscape) {
            grabEscape();
        }
        break;
    case QEvent::Hide:
        m_pointerInside = false;
        releaseEscape();
        break;
    default:
        break;
    }
    return handled;
}

void ShelfWindow::setHoldsEscape(bool hold)
{
    if (hold == m_holdEscape) {
        return;
    }
    m_holdEscape = hold;
    if (hold && isVisible()) {
        grabEscape();
    } else if (!hold && !m_pointerInside) {
        releaseEscape();
    }
}

void ShelfWindow::grabEscape()
{
    if (m_escapeGrab || m_ignoresMouse || !m_makeEscapeGrabConnection) {
        return;
    }
    m_escapeGrab = platform::KeyGrab::grab(m_makeEscapeGrabConnection(), platform::kEscapeKeyCode, this, [this] {
        if (isVisible()) {
            Q_EMIT escapePressed();
        }
    });
    if (m_escapeGrab) {
        qCDebug(lcShelf) << (m_pointerInside ? "Escape grabbed while the pointer is over the shelf"
                                             : "Escape grabbed while the shelf holds it");
    }
}

void ShelfWindow::releaseEscape()
{
    if (m_escapeGrab) {
        m_escapeGrab.reset(); // the key is the other programs' again at once
        qCDebug(lcShelf) << "Escape released";
    }
}

void ShelfWindow::resizeEvent(QResizeEvent* event)
{
    skin::FloatingWindow::resizeEvent(event);
    if (m_content) {
        m_content->setGeometry(rect());
    }
}

void ShelfWindow::commitShelfCursor(const QCursor& cursor, bool needsKey)
{
    // An X window shows its own cursor whether or not it has the keyboard, so the panel never
    // takes focus for a cursor and needs no re-applies after such a grant.
    Q_UNUSED(needsKey);
    const bool same = m_desiredCursor && sameCursor(*m_desiredCursor, cursor);
    m_desiredCursor = cursor;
    if (!same) {
        ++m_cursorGeneration;
    }
    if (!isVisible() || m_ignoresMouse) {
        return;
    }
    setCursor(cursor);
}

void ShelfWindow::clearShelfCursor()
{
    const bool hadCursor = m_desiredCursor.has_value();
    ++m_cursorGeneration;
    m_desiredCursor.reset();
    // Without a cursor of its own, only a hand the shelf may have left behind goes.
    const QCursor now = cursor();
    if (hadCursor || sameCursor(now, shelfGrabCursor()) || now.shape() == Qt::PointingHandCursor
        || now.shape() == Qt::OpenHandCursor) {
        unsetCursor();
    }
    m_allowKeyWindow = false;
}

void ShelfWindow::refreshCursorRects()
{
    if (m_suppressCursorRectRefresh || !isVisible() || m_ignoresMouse) {
        return;
    }
    if (m_desiredCursor) {
        setCursor(*m_desiredCursor);
    }
}

} // namespace vq::shelf
