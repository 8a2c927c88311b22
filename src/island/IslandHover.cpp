/*
 * Decides when the island expands and collapses. pointerEntered starts a short intent timer,
 * intentFired checks again and calls expand, and from then on a repeating monitor runs checkExit
 * until the pointer has stayed away long enough for endExpansion. A tap pins the expansion and
 * sets up watchers for outside presses and Esc, which end it through endPin. The timers, the pin
 * flags and the watchers are shared by these paths, and reset clears them all.
 */
#include "island/IslandHover.h"

#include "foundation/AppFeedback.h"
#include "foundation/Weakly.h"
#include "island/IslandController.h"
#include "island/IslandLog.h"
#include "island/IslandView.h"
#include "island/TapOutsideFilter.h"
#include "platform/Clock.h"
#include "platform/KeyCodes.h"
#include "platform/Services.h"

#include <QGuiApplication>
#include <QTimer>

namespace vq::island {

namespace {

double uptime()
{
    return platform::service<platform::Clock>().uptime();
}

} // namespace

IslandHover::IslandHover(IslandController& owner, IslandView& view, QWidget& panel)
    : m_owner(owner), m_view(view), m_panel(panel)
{
    m_mouseButtons = [] { return QGuiApplication::mouseButtons() != Qt::NoButton; };
    m_makeEscapeGrab = platform::makeKeyGrabConnection;
}

IslandHover::~IslandHover()
{
    removeMonitors();
}

bool IslandHover::anyMouseButton() const
{
    return m_mouseButtons && m_mouseButtons();
}

// A press on one of the island's buttons or body keeps the expansion as it is.
bool IslandHover::busy() const
{
    return m_view.pressedButton() || m_view.tappedCompactBody();
}

void IslandHover::suppressFor(double seconds)
{
    // A new call replaces the earlier deadline; the times do not add up.
    m_suppressUntil = uptime() + seconds;
}

void IslandHover::reset()
{
    // Only the state is cleared: the view's hover and the refresh are left to the caller, unlike
    // in endExpansion.
    m_expanded = false;
    m_pinned = false;
    m_sawPointerEnterWhilePinned = false;
    removeMonitors();
    m_intent.cancel();
    m_collapse.cancel();
    m_monitor.cancel();
}

void IslandHover::pause(bool collapse)
{
    // The pin and its watchers stay, unlike in reset.
    m_intent.cancel();
    m_collapse.cancel();
    m_monitor.cancel();
    if (collapse) {
        m_expanded = false;
    }
}

void IslandHover::forget()
{
    m_expanded = false;
    m_monitor.cancel();
}

void IslandHover::expand()
{
    // Set before the monitor and the refresh, since checkExit stops the monitor whenever this flag
    // is false.
    m_expanded = true;
    startMonitor();
    suppressFor(0.12);
    m_view.setHovered(true);
    m_owner.refresh(true);
}

void IslandHover::endExpansion()
{
    // The pin is dropped even when nothing is expanded, so its watchers never outlast this call.
    m_pinned = false;
    m_sawPointerEnterWhilePinned = false;
    removeMonitors();
    if (!m_expanded) {
        return;
    }
    m_expanded = false;
    m_monitor.cancel();
    // Set before the refresh, so an enter event caused by the shrinking island does not start a
    // new intent within 0.12 s.
    suppressFor(0.12);
    m_view.setHovered(false);
    m_owner.refresh(true);
}

void IslandHover::startMonitor()
{
    if (!m_monitor.isPending()) {
        m_monitor.every(0.05, [this] { checkExit(); });
    }
}

void IslandHover::pointerLeft()
{
    // Leaving within the 0.18 s drops the intent; an expanded island is checked at once instead of
    // at the next tick.
    m_intent.cancel();
    checkExit();
}

void IslandHover::pointerEntered()
{
    // From the first entry on, the pin no longer keeps the island open once the pointer leaves.
    if (m_pinned) {
        m_sawPointerEnterWhilePinned = true;
    }
    m_collapse.cancel();
    if (m_expanded || uptime() < m_suppressUntil || busy() || m_intent.isPending()) {
        return;
    }
    m_intent.after(0.18, [this] { intentFired(); });
}

void IslandHover::intentFired()
{
    m_intent.done();
    if (!m_owner.isExpandable()) {
        return;
    }
    // Asked again because a press, a move or a tap may have happened during the delay.
    if (!busy() && !anyMouseButton() && m_owner.pointerInsideIsland(2, 10) && !m_expanded) {
        expand();
    }
}

void IslandHover::checkExit()
{
    if (!m_expanded) {
        m_monitor.cancel();
        return;
    }
    if (!m_owner.isExpandable()) {
        endExpansion();
        return;
    }
    // After a tap the pointer may be outside without having entered since, and then must not cause
    // a collapse.
    const bool pinHolds = m_pinned && !m_sawPointerEnterWhilePinned;
    if (!pinHolds && !busy() && !anyMouseButton() && !m_owner.pointerInsideIsland(16, 14)) {
        // The monitor comes by every 0.05 s; setting the 0.24 s delay anew each time would keep
        // pushing the collapse back.
        if (!m_collapse.isPending()) {
            m_collapse.after(0.24, [this] { collapseIfStillOutside(); });
        }
        return;
    }
    // The pointer is back, or something holds the island, so a collapse under way is called off.
    m_collapse.cancel();
}

void IslandHover::collapseIfStillOutside()
{
    m_collapse.done();
    // If the island stopped being expandable, the next tick of checkExit ends the expansion.
    if (!m_expanded || !m_owner.isExpandable() || busy() || anyMouseButton()) {
        return;
    }
    if (m_pinned && !m_sawPointerEnterWhilePinned) {
        return;
    }
    if (!m_owner.pointerInsideIsland(16, 14)) {
        endExpansion();
    }
}

void IslandHover::tap()
{
    foundation::lightHapticTick();
    m_intent.cancel();
    m_collapse.cancel();
    m_pinned = true;
    // Each tap renews the pin: the pointer has to enter again before leaving counts.
    m_sawPointerEnterWhilePinned = false;
    removeMonitors();
    // The observation may outlive this object for a moment (endPin keeps it until its event is
    // done), so its handler holds the hover weakly.
    m_outsideGlobal = platform::service<platform::GlobalInputMonitor>().observeButtonPresses(foundation::weakly(
        *this, [](IslandHover& hover, platform::GlobalInputMonitor::Button) { hover.pinnedMousePressed(false); }));
    if (!m_outsideGlobal) {
        qCInfo(lcIsland) << "no global pointer observation; the pin ends on the program's own input";
    }
    m_outsideLocal = std::make_unique<TapOutsideFilter>(*this, m_panel);
    grabEscape();
    // If hovering had already expanded it, the tap only adds the pin, without another refresh.
    if (!m_expanded) {
        expand();
    }
}

void IslandHover::pinnedMousePressed(bool insidePanelWindow)
{
    if (!m_pinned || insidePanelWindow) {
        return;
    }
    // The global observation passes false even for presses on the island, so the position decides
    // for those.
    if (!m_owner.pointerInsideIsland(10, 10)) {
        endPin();
    }
}

void IslandHover::pinnedKeyPressed(int qtKey)
{
    if (m_pinned && qtKey == Qt::Key_Escape) {
        endPin();
    }
}

void IslandHover::grabEscape()
{
    if (!m_makeEscapeGrab) {
        return;
    }
    m_escapeGrab = platform::KeyGrab::grab(m_makeEscapeGrab(), platform::kEscapeKeyCode, this,
                                           [this] { pinnedKeyPressed(Qt::Key_Escape); });
    if (!m_escapeGrab) {
        qCInfo(lcIsland) << "Esc could not be grabbed; it ends the pin only while the program has the keyboard";
    }
}

void IslandHover::endPin()
{
    // The monitor that saw the event may be the caller: it is dropped once the event is done.
    std::shared_ptr<platform::GlobalInputMonitor::Observation> global(std::move(m_outsideGlobal));
    std::shared_ptr<QObject> local(std::move(m_outsideLocal));
    m_escapeGrab.reset(); // Esc belongs to the other programs again at once
    // The lambda does nothing itself; its captures keep both watchers alive until the event loop
    // comes round. Shared pointers are used because the lambda may be copied.
    QTimer::singleShot(0, this, [global, local] {});
    // This calls removeMonitors, which finds the members already moved out and so cannot destroy
    // the watcher that is calling.
    endExpansion();
}

void IslandHover::removeMonitors()
{
    // Resetting empty pointers does nothing, so this may be called whether pinned or not. It
    // destroys the watchers at once, so a watcher's own handler has to go through endPin.
    m_outsideGlobal.reset();
    m_outsideLocal.reset();
    m_escapeGrab.reset();
}

} // namespace vq::island
