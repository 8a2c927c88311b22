#pragma once

#include "platform/ClockTask.h"
#include "platform/GlobalInputMonitor.h"
#include "platform/HotKeys.h"
#include "platform/KeyGrab.h"

#include <QObject>

#include <functional>
#include <memory>

namespace vq::island {

class IslandController;
class IslandView;

// The expansion of an expandable island: under the pointer after a short intent, or pinned by a
// tap until a click outside or Esc. While pinned it watches the desktop's clicks and holds Esc.
// Main thread.
class IslandHover : public QObject {
    Q_OBJECT
public:
    IslandHover(IslandController& owner, IslandView& view, QWidget& panel);
    ~IslandHover() override;

    bool expanded() const { return m_expanded; }
    bool pinned() const { return m_pinned; }
    bool escapeGrabbed() const { return m_escapeGrab != nullptr; }

    // Whether a mouse button is held (the desktop's, replaceable in tests).
    void setMouseButtonsProbe(std::function<bool()> probe) { m_mouseButtons = std::move(probe); }
    // A key grab of its own for Esc while pinned, so Esc ends the pin whichever program has the
    // keyboard (the desktop's, replaceable in tests).
    void setEscapeGrabFactory(std::function<std::shared_ptr<platform::HotKeys>()> factory)
    {
        m_makeEscapeGrab = std::move(factory);
    }

    // The pointer entered or left an expandable island.
    void pointerEntered();
    void pointerLeft();
    // A tap on the compact body: expands and pins.
    void tap();
    // A click or a key seen while pinned (from the monitors).
    void pinnedMousePressed(bool insidePanelWindow);
    void pinnedKeyPressed(int qtKey);

    // No expansion for this long (just after the island changed under the pointer).
    void suppressFor(double seconds);
    // Collapsed and unpinned without redrawing (the shown state is no longer expandable).
    void reset();
    // Stops following the pointer; collapse: also forget the expansion (the shelf covers it).
    void pause(bool collapse);
    // Forgets the expansion without redrawing (its content is gone).
    void forget();
    void removeMonitors();

private:
    bool anyMouseButton() const;
    bool busy() const;
    void expand();
    void endExpansion();
    void startMonitor();
    void checkExit();
    void intentFired();
    void collapseIfStillOutside();
    void endPin();
    void grabEscape();

    IslandController& m_owner;
    IslandView& m_view;
    QWidget& m_panel;
    std::function<bool()> m_mouseButtons;
    std::function<std::shared_ptr<platform::HotKeys>()> m_makeEscapeGrab;

    platform::ClockTask m_intent;
    platform::ClockTask m_collapse;
    platform::ClockTask m_monitor;
    std::unique_ptr<platform::GlobalInputMonitor::Observation> m_outsideGlobal;
    std::unique_ptr<QObject> m_outsideLocal;
    std::unique_ptr<platform::KeyGrab> m_escapeGrab;
    bool m_expanded = false;
    bool m_pinned = false;
    bool m_sawPointerEnterWhilePinned = false;
    double m_suppressUntil = 0;
};

} // namespace vq::island
