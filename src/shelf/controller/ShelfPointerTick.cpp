/*
 * Decides when the shelf unfolds and folds by sampling the pointer on a timer. Each pass of step()
 * detects drags, finds the pointer's screen, works out whether the pointer asks for the shelf,
 * sets the next interval and lets followHover move the reveal state kept in the presentation. When
 * nothing is going on, the timer gives way to an activity watch that starts it again. Button
 * presses arrive separately through handleMouseDown, and while the shelf is unfolded a second
 * watch runs syncHover between passes. A call to schedule() starts it all, and an inactive
 * controller stops it.
 */
#include "shelf/controller/ShelfPointerTick.h"

#include "foundation/AppFeedback.h"
#include "foundation/NotchGeometry.h"
#include "foundation/ScreenLookup.h"
#include "platform/Clock.h"
#include "platform/Compositing.h"
#include "platform/GlobalCoordinates.h"
#include "platform/Screens.h"
#include "platform/Services.h"
#include "shelf/ShelfLog.h"
#include "shelf/controller/DiscardUndo.h"
#include "shelf/controller/FilmShelfController.h"
#include "shelf/controller/ManageMenu.h"
#include "shelf/controller/PointerWiring.h"
#include "shelf/controller/ShelfPresentation.h"
#include "shelf/controller/RemovalCompaction.h"
#include "shelf/controller/ShelfPointerGeometry.h"
#include "shelf/store/FilmStore.h"
#include "shelf/store/ReferenceDate.h"
#include "shelf/views/FilmShelfView.h"
#include "shelf/views/ShelfActionButton.h"
#include "shelf/views/ShelfHandle.h"
#include "shelf/views/ShelfWindow.h"
#include "shelf/views/ViewPointer.h"

#include <QWindow>

#include <cmath>

namespace vq::shelf {

namespace {

double uptime()
{
    return platform::service<platform::Clock>().uptime();
}

// Gives null when the point lies on no screen, so callers need a fallback or a check.
platform::ScreenRef firstScreenContaining(QPointF p)
{
    for (const auto& screen : platform::service<platform::Screens>().screens()) {
        if (screen->frame.contains(p)) {
            return screen;
        }
    }
    return nullptr;
}

// The panel's frame in the y-up space.
QRectF panelFrame(ShelfWindow& window)
{
    return platform::GlobalCoordinates::current().rectFromQt(QRectF(window.geometry()));
}

// A y-up screen point in the view's coordinates.
QPointF viewPoint(ShelfWindow& window, QPointF p)
{
    const QRectF frame = panelFrame(window);
    // In y-up space QRectF::top() is the panel's lower edge, so adding the height gives the upper
    // one. A point 30 below that upper edge becomes y = 30 in the view.
    return {p.x() - frame.left(), frame.top() + frame.height() - p.y()};
}

} // namespace

// The drag count is read at construction, so drags counted before then are not taken for a new
// one.
ShelfPointerTick::ShelfPointerTick(FilmShelfController& controller, ShelfPresentation& presentation, FilmStore& store,
                                   FilmShelfView& view, ShelfWindow& window)
    : m_controller(controller), m_presentation(presentation), m_store(store), m_view(view), m_window(window),
      m_dragBaseline(platform::service<platform::Pointer>().dragChangeCount())
{
}

ShelfPointerTick::~ShelfPointerTick() = default;

// Leaves the watch for the unfolded panel to updateExpandedMoveMonitors, which drops it when the
// controller is inactive or the panel is not showing.
void ShelfPointerTick::stopAll()
{
    m_timer.cancel();
    m_interval = 0;
    m_idleWatch.reset();
    m_mouseDownWatch.reset();
    updateExpandedMoveMonitors();
}

// Ends an idle wait as well as setting the interval, since the activity watch and the timer
// replace each other. The button watch is created once and lives until stopAll(), so presses are
// still heard while the tick sleeps.
void ShelfPointerTick::schedule(double interval, bool stop)
{
    m_idleWatch.reset();
    if (stop || !m_controller.isActive()) {
        stopAll();
        return;
    }
    if (!m_mouseDownWatch) {
        m_mouseDownWatch = platform::service<platform::GlobalInputMonitor>().observeButtonPresses(
            [this](platform::GlobalInputMonitor::Button button) {
                if (button == platform::GlobalInputMonitor::Button::left
                    || button == platform::GlobalInputMonitor::Button::right) {
                    handleMouseDown();
                }
            });
    }
    // step() calls this again and again, so a timer already running at this interval is left alone
    // instead of being restarted.
    if (m_timer.isPending() && std::abs(m_interval - interval) <= 0.005) {
        return;
    }
    m_timer.every(interval, [this] { tick(); });
    m_interval = interval;
}

// Recognises a drag by its change count: with a baseline of 7 taken while the button was up, a
// count of 8 with the left button held means a drag has begun. The view's accepting flag carries
// the answer to the rest of the pass.
void ShelfPointerTick::probeDrag(const platform::Pointer::State& pointer)
{
    FilmShelfView& view = m_view;
    auto& service = platform::service<platform::Pointer>();
    bool hangable = false;
    if (pointer.leftDown) {
        // A drag started since the button was last up is under way; one the shelf started itself
        // (a card or the handle holds an interaction then) is never hung back on it.
        hangable = service.dragChangeCount() != m_dragBaseline && !m_controller.hasInteractions();
    } else if (m_wasDragButtonPressed || view.acceptingDrop()) {
        // The button is up: that drag is over, and its count no longer says a drag is coming.
        m_dragBaseline = service.dragChangeCount();
    } else {
        return; // the count is not even read while the button stays up
    }
    view.setAcceptingDrop(hangable);
    if (!hangable) {
        view.setDropTargeted(false);
    }
    // Lets the first pass after a release still see that the button was down, so that it renews
    // the baseline; later passes with the button up return early.
    m_wasDragButtonPressed = pointer.leftDown;
}

// Swaps the timer for the activity watch. The drag count is noted before the watch starts, so a
// drag beginning in between still differs from it when handleIdleWake compares.
void ShelfPointerTick::enterIdleWait()
{
    m_timer.cancel();
    m_interval = 0;
    m_lastIdleDragChangeCount = platform::service<platform::Pointer>().dragChangeCount();
    auto& pointer = platform::service<platform::Pointer>();
    m_idleWatch = pointer.observeActivity([this] { handleIdleWake(); });
    if (!m_idleWatch) {
        // Nothing can wake a sleeping tick here: stay on the quiet interval instead.
        m_timer.every(kQuietInterval, [this] { tick(); });
        m_interval = kQuietInterval;
        return;
    }
    // A move between the last look and the watch's start reaches no one, and the pointer may rest
    // at the top from then on: look once more, now that the watch is on.
    if (pointer.state().location != m_lastTickPointer) {
        handleIdleWake();
    }
}

void ShelfPointerTick::handleIdleWake()
{
    // Without a watch the tick is not asleep, so there is nothing to wake.
    if (!m_idleWatch) {
        return;
    }
    auto& pointer = platform::service<platform::Pointer>();
    const auto state = pointer.state();
    // Far from the top only a drag that began while asleep wakes the tick.
    if (!isPointerNearTop(state.location) && !m_view.acceptingDrop()
        && (!state.leftDown || pointer.dragChangeCount() == m_lastIdleDragChangeCount)) {
        return;
    }
    // This drops the watch and brings the timer back; the direct tick() then reacts at once
    // instead of after a full interval.
    schedule(kQuietInterval, false);
    tick();
}

// An unfolded shelf counts as near wherever the pointer is. Otherwise the zone starts 44 below the
// usable top, deeper than the hot box's 30, so a sleeping tick wakes before the pointer reaches
// the box.
bool ShelfPointerTick::isPointerNearTop(QPointF p) const
{
    if (m_presentation.isRevealed()) {
        return true;
    }
    for (const auto& screen : platform::service<platform::Screens>().screens()) {
        if (screen->frame.contains(p)) {
            return p.y() >= ShelfPointerGeometry(foundation::notchGeometry(screen)).usableTop() - 44;
        }
    }
    return false;
}

// Closes the capture picker on a press outside it, folds the shelf on a press in the top band, and
// runs a pass at once if the press may matter to the shelf.
void ShelfPointerTick::handleMouseDown()
{
    const QPointF p = platform::service<platform::Pointer>().state().location;
    ShelfWindow& window = m_window;
    if (m_view.capturePickerOpen()) {
        const bool inside = window.isVisible() && m_view.capturePickerRect().contains(viewPoint(window, p));
        if (!inside) {
            m_view.setCapturePickerOpen(false);
        }
    }
    bool onFusedHandle = false;
    if (window.isVisible() && m_presentation.isRevealed() && m_view.fusedHeaderOffset() > 0) {
        // A press on the fused handle, with 4 of slack on each side, must not count as one in the
        // band, or the handle could not be clicked without folding the shelf.
        const QRectF handle = QRectF(m_view.handle()->geometry()).adjusted(-4, -4, 4, 4);
        onFusedHandle = handle.contains(viewPoint(window, p));
    }
    if (!onFusedHandle) {
        const auto screen = firstScreenContaining(p);
        if (screen && ShelfPointerGeometry(foundation::notchGeometry(screen)).inBand(p)) {
            // Set even when the shelf is already folded, so that a pointer resting in the band
            // after a click does not unfold it. step() clears it once the pointer is out of the
            // band.
            m_menuBarSuppressed = true;
            if (m_presentation.isRevealed()) {
                m_presentation.setRevealState(ShelfRevealState::collapsed(true));
                m_presentation.applyPresentation(true);
            }
        }
    }
    if (!m_presentation.isRevealed() && !m_menuBarSuppressed && !isPointerNearTop(p)) {
        return;
    }
    if (m_idleWatch) {
        schedule(kQuietInterval, false);
    }
    tick();
}

void ShelfPointerTick::tick()
{
    step();
    // Every pass decides anew whether the cards may sway.
    if (m_controller.isActive()) {
        m_controller.updateBreeze();
    }
}

// One pass. The order matters: drag detection comes before the idle check, the drop zone before
// the hover decision, and the interval is set before the early return for an empty shelf.
void ShelfPointerTick::step()
{
    FilmShelfController& c = m_controller;
    FilmShelfView& view = m_view;
    if (!c.isActive()) {
        stopAll();
        return;
    }
    if (m_store.finalizeExpiredDiscard(referenceDateNow())) {
        c.discardUndo().refreshUndoState();
    }
    const double now = uptime();
    const platform::Pointer::State pointer = platform::service<platform::Pointer>().state();
    const QPointF p = pointer.location;
    // A pointer that moved restarts the rest period that has to pass before the tick may sleep.
    if (p != m_lastTickPointer) {
        m_lastTickPointer = p;
        m_lastPointerMoveAt = now;
    }
    // Has to be read before probeDrag, which overwrites the flag; the two values together show
    // whether a drag began or ended in this pass.
    const bool wasAccepting = view.acceptingDrop();
    probeDrag(pointer);
    const bool dragActive = view.acceptingDrop();
    if (!dragActive) {
        m_presentation.thawDropFrame();
    }
    if (dragActive != wasAccepting && m_presentation.isRevealed()) {
        // The panel takes or leaves its drop size at once.
        m_presentation.thawDropFrame();
        m_presentation.applyPresentation(false);
    }
    const bool revealed = m_presentation.isRevealed();
    const bool busy =
        c.removalCompaction().frame() || c.hasInteractions() || c.manageMenu().isOpen() || c.isImporting();
    // A hover already reported for an empty shelf keeps the tick awake, because a later pass has
    // to see the pointer leave and clear that flag.
    if (!dragActive && !revealed && !pointer.leftDown && !busy && !m_emptyHoverDispatched
        && now - m_lastPointerMoveAt >= kRestBeforeSleep) {
        enterIdleWait();
        return;
    }
    // A pointer outside every screen is judged against the shelf's target screen; with neither,
    // the pass ends and the timer stays as it was.
    platform::ScreenRef screen = firstScreenContaining(p);
    if (!screen) {
        screen = m_presentation.targetScreen();
    }
    if (!screen) {
        return;
    }
    const ShelfPointerGeometry geometry(foundation::notchGeometry(screen));
    if (!geometry.inBand(p)) {
        m_menuBarSuppressed = false;
    }
    const bool collapsed = !m_presentation.isRevealed();
    // Taken before the branch below, which may unfold the shelf and so change what collapsed
    // stands for.
    const bool inHotBoxWithoutDrag = geometry.inHotBox(p) && collapsed && !dragActive;
    // A drag reaching the drop zone unfolds the shelf without the hover delay, on the screen under
    // the pointer. The target screen is set before the presentation is applied, so the panel
    // appears there.
    if (dragActive && collapsed && geometry.inDropZone(p)) {
        Q_EMIT c.externalDragBeckonChanged(false, screen);
        m_presentation.setTargetScreen(screen);
        foundation::lightHapticTick();
        m_presentation.markRevealed(now + 1.4);
        m_presentation.applyPresentation(true);
    } else {
        Q_EMIT c.externalDragBeckonChanged(dragActive && collapsed, screen);
    }
    // Read again, as the drop zone branch may just have unfolded the shelf.
    const bool isCollapsed = !m_presentation.isRevealed();
    // A full-screen window in front keeps the top edge to itself.
    const bool suppressed =
        isCollapsed && (c.suppressesTopReveal(p) || platform::service<platform::Pointer>().fullScreenInFront());
    const auto target = m_presentation.targetScreen();
    const bool sameDisplay = target && foundation::screenDisplayID(target) == foundation::screenDisplayID(screen);
    bool asking = false;
    // A point below the band counts as away from the centre, so the hot box is the one way to ask
    // from there. Within the middle stretch a folded shelf can be asked for on any screen, an
    // unfolded one only on the display it is on.
    if (suppressed || m_menuBarSuppressed || geometry.awayFromCentre(p)) {
        asking = inHotBoxWithoutDrag && !suppressed && !m_menuBarSuppressed;
    } else {
        asking = isCollapsed || sameDisplay;
    }
    // The slow interval is used only when nothing is under way and the pointer is far from the
    // top; any single exception brings back the fast one.
    const bool quiet =
        !pointer.leftDown && isCollapsed && !dragActive && !busy && !geometry.nearVisibleTop(p) && !asking;
    schedule(quiet ? kQuietInterval : kInterval, false);

    // An empty shelf is folded and does not reach followHover. Asking for it sends one report per
    // hover: the flag blocks repeats until the pointer stops asking.
    if (m_presentation.shouldReportEmptyReveal()) {
        if (m_presentation.isRevealed()) {
            qCDebug(lcShelf) << "shelf folds away: it holds nothing";
            m_presentation.setRevealState(ShelfRevealState::collapsed(false));
            m_presentation.applyPresentation(false);
        }
        if (asking && !m_emptyHoverDispatched) {
            m_emptyHoverDispatched = true;
            m_presentation.setTargetScreen(screen);
            m_presentation.reportEmptyReveal(screen);
        } else if (!asking) {
            m_emptyHoverDispatched = false;
        }
        return;
    }
    m_emptyHoverDispatched = false;
    // Moves the folded shelf to the pointer's screen while the hover delay is still running, so it
    // later unfolds there.
    if (isCollapsed && asking && (!target || !sameDisplay)) {
        m_presentation.setTargetScreen(screen);
        m_presentation.applyPresentation(false);
    }
    const bool near = m_window.isVisible() && nearPanel(panelFrame(m_window), p);
    // May start the compaction, which the next statement reads as a reason to stay open, so it has
    // to come first.
    c.removalCompaction().startIfReady(p, now);
    const bool keepOpen = c.removalCompaction().isCompacting() || c.hasInteractions() || c.manageMenu().isOpen()
        || c.isImporting() || m_view.acceptingDrop(); // a drag over the shelf
    followHover(asking, near, keepOpen, now);
    // Follows followHover, which may have just unfolded or folded the shelf.
    updateExpandedMoveMonitors();
    if (m_presentation.isRevealed()) {
        syncHover();
    }
}

// Works on a copy of the reveal state with two start times, one for entering and one for leaving.
// Each runs only while its condition holds without a break, and the branch taken clears the other
// one.
void ShelfPointerTick::followHover(bool asking, bool near, bool keepOpen, double now)
{
    ShelfRevealState state = m_presentation.revealState();
    // A change that shows is presented at once; the rest is kept as it stands.
    const auto present = [this](const ShelfRevealState& changed) {
        m_presentation.setRevealState(changed);
        m_presentation.applyPresentation(true);
    };
    if (state.revealed) {
        state.enterSince.reset();
        // Any one reason to stay clears the leaving time, so the grace period is counted from the
        // moment the last reason ended.
        if (asking || near || keepOpen || now < state.holdUntil) {
            state.leaveSince.reset();
        } else {
            if (!state.leaveSince) {
                state.leaveSince = now;
            }
            if (now - *state.leaveSince >= kLeaveGrace) {
                qCDebug(lcShelf) << "shelf folds away: the pointer left it";
                present(ShelfRevealState::collapsed(false));
                return;
            }
        }
    } else {
        state.leaveSince.reset();
        // While this flag is set, a pointer that still asks does not unfold the shelf. It first
        // has to stop asking, and the delay begins at a later pass that finds it asking again.
        if (state.awaitingPointerExit) {
            if (!asking) {
                state.awaitingPointerExit = false;
            }
        } else if (asking) {
            if (!state.enterSince) {
                state.enterSince = now;
            }
            if (now - *state.enterSince >= kHoverIntent) {
                ShelfRevealState revealed;
                revealed.revealed = true;
                // Keeps a hold that reaches further into the future; one that has already run out
                // becomes the present time.
                revealed.holdUntil = std::max(state.holdUntil, now);
                present(revealed);
                return;
            }
        } else {
            state.enterSince.reset();
        }
    }
    // Stores the start times and flags without presenting, since nothing visible has changed.
    m_presentation.setRevealState(state);
}

// Forgetting the input region along with the watch makes the next unfolding send it again, even if
// it is the same as before.
void ShelfPointerTick::updateExpandedMoveMonitors()
{
    const bool want = m_controller.isActive() && m_presentation.isRevealed() && m_window.isVisible();
    if (!want) {
        m_expandedWatch.reset();
        m_inputRegion.reset();
        return;
    }
    if (!m_expandedWatch) {
        m_expandedWatch = platform::service<platform::Pointer>().observeActivity([this] {
            const double now = uptime();
            // At most one sync per 8 ms, about 125 a second, however fast the pointer reports its
            // moves.
            if (now - m_lastExpandedMoveSyncAt >= 0.008) {
                m_lastExpandedMoveSyncAt = now;
                syncHover();
            }
        });
    }
}

// Brings the card hover, the action hint, the input region and the cursor in line with the
// pointer. The position handed to syncCursor stays empty while an interaction, the menu, a
// compaction or a drop is under way.
void ShelfPointerTick::syncHover()
{
    FilmShelfController& c = m_controller;
    if (!c.isActive() || !m_presentation.isRevealed() || !m_window.isVisible()) {
        return;
    }
    FilmShelfView& view = m_view;
    const QPointF p = platform::service<platform::Pointer>().state().location;
    const QPointF q = viewPoint(m_window, p);
    const bool accepting = view.acceptingDrop();
    std::optional<QPointF> handedOn;
    if (!c.hasInteractions() && !c.manageMenu().isOpen() && !view.compacting()) {
        // During a drop the position passed lies outside the view, so no card is hovered under the
        // dragged item.
        updateHover(view, accepting ? QPointF(-100, -100) : q, true);
        if (!accepting) {
            handedOn = q;
        }
    }
    if (c.manageMenu().isOpen() || c.suppressesTopReveal(p)) {
        view.dismissActionHint();
    } else {
        view.updateActionHint(q, uptime());
    }
    applyInputRegion();
    c.pointerWiring().syncCursor(handedOn);
}

// Limits where the window takes the pointer to the view's interactive parts, unless the whole
// panel has to keep it. Does nothing until the window has a native handle.
void ShelfPointerTick::applyInputRegion()
{
    FilmShelfController& c = m_controller;
    QWindow* handle = m_window.windowHandle();
    if (!handle) {
        return;
    }
    // While a card is pressed or dragged the whole panel keeps the pointer; so does the opaque
    // panel drawn without a compositor, as it hides whatever a click would reach beneath it.
    const bool wholePanel = c.hasInteractions() || !platform::service<platform::Compositing>().running();
    QList<QRect> region = wholePanel ? QList<QRect>{m_view.rect()} : interactiveRegion(m_view);
    // This runs on pointer moves, so an unchanged region is not sent again.
    if (m_inputRegion == region) {
        return;
    }
    m_inputRegion = region;
    platform::service<platform::Pointer>().setInputRegion(handle, region);
    qCDebug(lcShelf) << "shelf takes the pointer over" << region;
}

} // namespace vq::shelf
