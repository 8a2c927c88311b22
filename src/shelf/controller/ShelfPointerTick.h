#pragma once

#include "platform/ClockTask.h"
#include "platform/GlobalInputMonitor.h"
#include "platform/Pointer.h"

#include <QList>
#include <QPointF>
#include <QRect>

#include <memory>
#include <optional>

namespace vq::shelf {
class FilmStore;

class FilmShelfController;
class FilmShelfView;
class ShelfPresentation;
class ShelfWindow;

// Follows the pointer for the shelf: every 0.08 s (0.16 s when nothing is near) it decides
// whether the shelf reveals, stays or collapses and what is hovered. After 1.5 s at rest in the
// quiet state it stops completely (no timer) and waits for pointer activity on the desktop.
// While the shelf is open, pointer motion also runs a hover pass between ticks. Main thread.
class ShelfPointerTick {
public:
    // Moves the presentation's reveal state between revealed and collapsed.
    ShelfPointerTick(FilmShelfController& controller, ShelfPresentation& presentation, FilmStore& store,
                     FilmShelfView& view, ShelfWindow& window);
    ~ShelfPointerTick();

    static constexpr double kInterval = 0.08;
    static constexpr double kQuietInterval = 0.16;
    static constexpr double kRestBeforeSleep = 1.5;
    static constexpr double kHoverIntent = 0.18;
    static constexpr double kLeaveGrace = 0.65;

    // (Re)starts the tick at interval, or stops it (no timer, no wake-up watch).
    void schedule(double interval, bool stop);
    void tick();
    // Stops the timer and waits for pointer activity.
    void enterIdleWait();
    void handleIdleWake();
    // A button press anywhere on the desktop.
    void handleMouseDown();
    // Installs or removes the motion watch that keeps hover smooth while the shelf is open.
    void updateExpandedMoveMonitors();
    void syncHover();
    // Whether p is near the top of the screen under it (or the shelf is revealed).
    bool isPointerNearTop(QPointF p) const;

    double currentInterval() const { return m_interval; }
    bool isAsleep() const { return m_idleWatch != nullptr; }
    bool isRunning() const { return m_timer.isPending(); }
    bool menuBarSuppressed() const { return m_menuBarSuppressed; }
    // The region of the panel that last went to the window system (points, window coordinates).
    const std::optional<QList<QRect>>& inputRegion() const { return m_inputRegion; }

private:
    // One pass of the tick: the drag probe, reveal and collapse, hover.
    void step();
    void stopAll();
    // Whether a drag from another program is under way; updates the view's drop mode.
    void probeDrag(const platform::Pointer::State& pointer);
    void applyInputRegion();

    // The reveal and collapse of the hover, on the presentation's state.
    void followHover(bool asking, bool near, bool keepOpen, double now);

    FilmShelfController& m_controller;
    ShelfPresentation& m_presentation;
    FilmStore& m_store;
    FilmShelfView& m_view;
    ShelfWindow& m_window;
    platform::ClockTask m_timer;
    double m_interval = 0;
    std::optional<QPointF> m_lastTickPointer;
    double m_lastPointerMoveAt = 0;
    bool m_menuBarSuppressed = false;
    bool m_emptyHoverDispatched = false;
    double m_lastExpandedMoveSyncAt = -1;
    std::unique_ptr<platform::Pointer::Observation> m_idleWatch;
    std::unique_ptr<platform::Pointer::Observation> m_expandedWatch;
    std::unique_ptr<platform::GlobalInputMonitor::Observation> m_mouseDownWatch;
    std::optional<QList<QRect>> m_inputRegion;
    // The drag probe: the desktop's drag count when the button last went up (drags started
    // since then are under way), and the count when the tick fell asleep.
    quint64 m_dragBaseline = 0;
    bool m_wasDragButtonPressed = false;
    quint64 m_lastIdleDragChangeCount = 0;
};

} // namespace vq::shelf
