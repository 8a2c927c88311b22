#pragma once

#include "platform/KeyGrab.h"
#include "skin/FloatingWindow.h"

#include <QCursor>
#include <QPointF>

#include <functional>
#include <memory>
#include <optional>

class QKeyEvent;

namespace vq::shelf {

// The panel that carries the shelf: frameless, on top, shown without taking focus. It forwards
// pointer movement and Escape to the controller, swallows Ctrl+Q so the shelf never quits the
// program, and keeps the cursor the shelf view asks for. As it never has the keyboard, Escape
// is grabbed while the pointer is over the panel (and only then: elsewhere it is the other
// programs' key), and for as long as the shelf asks to hold it (select mode, which Escape ends
// wherever the pointer is).
class ShelfWindow : public skin::FloatingWindow {
    Q_OBJECT
public:
    explicit ShelfWindow(QWidget* parent = nullptr);

    // Select mode lets the panel take the keyboard; ordering it out takes that back.
    bool allowsKeyWindow() const { return m_allowKeyWindow; }
    void setAllowsKeyWindow(bool allows) { m_allowKeyWindow = allows; }
    // While cards leave after a discard the cursor areas are not refreshed.
    bool cursorRectRefreshSuppressed() const { return m_suppressCursorRectRefresh; }
    void setCursorRectRefreshSuppressed(bool suppressed) { m_suppressCursorRectRefresh = suppressed; }
    // The window level the shelf's placement asked for.
    int panelLevel() const { return m_panelLevel; }
    void setPanelLevel(int level) { m_panelLevel = level; }

    // The view the panel carries; it always fills the panel.
    void setContentView(QWidget* view);
    QWidget* contentView() const { return m_content; }

    // Whether the panel takes the mouse (a collapsed shelf lets every click through).
    void setIgnoresMouseEvents(bool ignores);
    bool ignoresMouseEvents() const { return m_ignoresMouse; }

    // The cursor the shelf wants while the pointer is over it; a change starts a new generation.
    void commitShelfCursor(const QCursor& cursor, bool needsKey);
    void clearShelfCursor();
    void refreshCursorRects();
    const std::optional<QCursor>& desiredShelfCursor() const { return m_desiredCursor; }
    int cursorCommitGeneration() const { return m_cursorGeneration; }

    // Where the Escape grab's own X connection comes from; tests hand in a fake.
    using EscapeGrabConnection = std::function<std::shared_ptr<platform::HotKeys>()>;
    void setEscapeGrabConnection(EscapeGrabConnection make) { m_makeEscapeGrabConnection = std::move(make); }
    bool escapeGrabbed() const { return bool(m_escapeGrab); }
    // Keeps Escape grabbed while the panel is shown and takes the mouse, the pointer over it or
    // not; released when the hold ends (unless the pointer is over the panel).
    void setHoldsEscape(bool hold);
    bool holdsEscape() const { return m_holdEscape; }

    // Key handling, also reached by the window's key callbacks.
    bool handleKey(QKeyEvent* event);
    bool handleKeyEquivalent(QKeyEvent* event);

Q_SIGNALS:
    // The pointer moved over the panel with no button down, entered or left it (window
    // coordinates).
    void pointerMoved(QPointF point);
    // Escape, pressed in the panel or grabbed while the pointer is over it.
    void escapePressed();

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool m_allowKeyWindow = false;
    bool m_suppressCursorRectRefresh = false;
    int m_panelLevel = 3;
    EscapeGrabConnection m_makeEscapeGrabConnection = platform::makeKeyGrabConnection;
    void grabEscape();
    void releaseEscape();

    QWidget* m_content = nullptr;
    bool m_ignoresMouse = false;
    std::optional<QCursor> m_desiredCursor;
    int m_cursorGeneration = 0;
    std::unique_ptr<platform::KeyGrab> m_escapeGrab;
    bool m_holdEscape = false;
    bool m_pointerInside = false;
};

} // namespace vq::shelf
