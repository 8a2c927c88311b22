/*
 * Turns the filled slots into one visible panel. Feeding methods change a slot and then call
 * refresh(), which resolves the slots to a single state and screen, gives both to the view, works
 * out the size and hands the frame to the panel. Pointer reports from the view go to the hover and
 * dismissal helpers, while pressed controls leave as signals. The helpers share m_slots and the
 * panel's view with this class, so a slot has to be changed before refresh() runs. Each refresh
 * also takes a new generation number, which makes the end of an older collapse harmless.
 */
#include "island/IslandController.h"

#include "island/IslandDismissal.h"
#include "island/IslandFrames.h"
#include "foundation/Localized.h"
#include "foundation/ScreenLookup.h"
#include "island/IslandHover.h"
#include "island/IslandInspectorFeed.h"
#include "island/IslandLog.h"
#include "island/IslandPanel.h"
#include "island/IslandPulse.h"
#include "island/IslandView.h"
#include "platform/GlobalCoordinates.h"
#include "platform/Screens.h"
#include "platform/Services.h"
#include "skin/FloatingWindow.h"
#include "skin/Motion.h"

#include <cmath>

namespace vq::island {

namespace {

// Compares edge by edge with a strict half-point tolerance, so rounding noise does not count as a
// move: x values of 100 and 100.4 match, 100 and 100.5 do not.
bool sameFrame(const QRectF& a, const QRectF& b)
{
    return std::abs(a.x() - b.x()) < 0.5 && std::abs(a.y() - b.y()) < 0.5 && std::abs(a.width() - b.width()) < 0.5
        && std::abs(a.height() - b.height()) < 0.5;
}

} // namespace

// The panel is built in the initialiser list because the helpers created in the body take
// references to its view and window. The same measurer goes to m_sizes and to the panel, so both
// work from the same text widths.
IslandController::IslandController(const IslandTextMeasurer& measurer, QObject* parent)
    : QObject(parent), m_sizes(measurer), m_panel(std::make_unique<IslandPanel>(measurer))
{
    IslandView& view = m_panel->view();
    m_pulse = std::make_unique<IslandPulse>(view);
    m_dismissal = std::make_unique<IslandDismissal>(
        m_slots, [this] { refresh(true); }, [this] { Q_EMIT capturedActionsDismissed(); });
    m_hover = std::make_unique<IslandHover>(*this, view, m_panel->window());
    // The feed reports back through these three functions. The last asks the slots at the moment
    // of the call, so the feed can learn whether the inspector is the state that wins.
    m_inspector = std::make_unique<IslandInspectorFeed>(
        m_slots, view,
        IslandInspectorFeed::Owner{[this](bool wasShowing) { inspectorChanged(wasShowing); },
                                   [this](bool emptied) { inspectorCleared(emptied); },
                                   [this] { return isShowingInspector(); }});
    connect(&view, &IslandView::pointerTracked, this, &IslandController::pointerActivity);
    connect(&view, &IslandView::compactBodyTapped, this, &IslandController::tapCompactBody);
    connect(&view, &IslandView::discardConfirmationChanged, this, [this] { refresh(true); });
    connect(&view, &IslandView::controlActivated, this, &IslandController::controlActivated);
    // Frames depend on the screen's geometry, so they are worked out again without animation. With
    // nothing to show the refresh is skipped, because refresh(false) would hide the panel at once
    // and cut short a collapse still running.
    connect(&platform::service<platform::Screens>(), &platform::Screens::screensChanged, this, [this] {
        if (resolveTarget()) {
            refresh(false);
        }
    });
}

// The hover goes first: it calls back into this controller while it lets go of its monitors.
// The view outlives the collaborators below it, so what it reports while it goes (a pointer
// leaving the closing window) no longer reaches this controller.
IslandController::~IslandController()
{
    // Members are destroyed in reverse order of declaration, which would take m_dismissal and
    // m_inspector away before the hover. Resetting it here keeps both alive for the calls it makes
    // on its way out.
    m_hover.reset();
    // The QObject base would drop these connections only after the members are gone, too late for
    // signals the view sends while the panel is being destroyed.
    disconnect(&m_panel->view(), nullptr, this, nullptr);
}

// Translates a pressed control into its signal. The payload is the int stored by the
// IslandButtonID factories, cast back here to the enum it came from. The switch has no default, so
// a compiler that checks enum switches can point out a new kind without a case.
void IslandController::controlActivated(const IslandButtonID& id, const QRectF& rect)
{
    using B = IslandButtonID;
    switch (id.kind) {
    case B::timedSeconds:
        return Q_EMIT timedSecondsChosen(id.payload);
    case B::scrollSpeed:
        return Q_EMIT scrollSpeedChosen(static_cast<ScrollAutoSpeed>(id.payload));
    case B::capturedAction:
        // The capture is taken from the state the view is showing, not from the slots, so the
        // action applies to what the user saw. If the view holds another state by now, the press
        // is dropped.
        if (const auto* s = stateAs<CapturedActionsState>(m_panel->view().state())) {
            Q_EMIT capturedActionChosen(s->captureID, static_cast<IslandCapturedAction>(id.payload), rect);
        }
        return;
    case B::inspectorColor:
        return Q_EMIT inspectorColorChosen(id.payload);
    case B::inspectorCopy:
        return Q_EMIT inspectorCopyRequested(static_cast<IslandInspectorCopyTarget>(id.payload));
    case B::timedRegion:
        return Q_EMIT timedModeChosen(false);
    case B::timedFullScreen:
        return Q_EMIT timedModeChosen(true);
    case B::timedStart:
        return Q_EMIT timedStartRequested();
    case B::timedCancel:
        return Q_EMIT timedSetupCancelled();
    case B::countdownCaptureNow:
        return Q_EMIT countdownCaptureNowRequested();
    case B::countdownCancel:
        return Q_EMIT countdownCancelled();
    case B::recordingRegion:
        return Q_EMIT recordingModeChosen(false);
    case B::recordingFullScreen:
        return Q_EMIT recordingModeChosen(true);
    case B::recordingCycleQuality:
        return Q_EMIT recordingQualityCycled();
    case B::recordingToggleSystemAudio:
        return Q_EMIT recordingSystemAudioToggled();
    case B::recordingToggleMicrophone:
        return Q_EMIT recordingMicrophoneToggled();
    case B::recordingToggleCursor:
        return Q_EMIT recordingCursorToggled();
    case B::recordingStart:
        return Q_EMIT recordingStartRequested();
    case B::recordingCancelSetup:
        return Q_EMIT recordingSetupCancelled();
    case B::recordingPause:
        return Q_EMIT recordingPauseToggled();
    case B::recordingStop:
        return Q_EMIT recordingStopRequested();
    case B::recordingDiscard:
        return Q_EMIT recordingDiscardRequested();
    case B::scrollingDone:
        return Q_EMIT scrollingStopRequested();
    case B::scrollingCancel:
        return Q_EMIT scrollingCancelled();
    case B::scrollingPause:
        return Q_EMIT scrollingPauseToggled();
    case B::emptyShelfCapture:
        return Q_EMIT emptyShelfCaptureRequested();
    case B::emptyShelfLongShot:
        return Q_EMIT emptyShelfLongShotRequested();
    case B::emptyShelfPaste:
        return Q_EMIT emptyShelfPasteRequested();
    case B::emptyShelfUndo:
        return Q_EMIT emptyShelfUndoRequested();
    case B::cycleColorFormat:
        return Q_EMIT colorFormatCycled();
    case B::inspectorPickColor:
        return Q_EMIT inspectorPickColorRequested();
    case B::inspectorRemeasure:
        return Q_EMIT inspectorRemeasureRequested();
    case B::inspectorClearColor:
        return Q_EMIT inspectorClearColorRequested();
    case B::inspectorClearMeasurement:
        return Q_EMIT inspectorClearMeasurementRequested();
    }
}

bool IslandController::darkAppearance() const
{
    return m_panel->view().darkAppearance();
}

void IslandController::setDarkAppearance(bool dark)
{
    m_panel->view().setDarkAppearance(dark);
}

void IslandController::setAudioLevelProvider(std::function<std::pair<double, double>()> provider)
{
    m_pulse->setAudioLevelProvider(std::move(provider));
}

IslandView* IslandController::view() const
{
    return &m_panel->view();
}

QWidget* IslandController::panel() const
{
    return &m_panel->window();
}

bool IslandController::panelVisible() const
{
    return m_panel->visible();
}

QRectF IslandController::panelFrame() const
{
    return m_panel->frame();
}

double IslandController::panelAlpha() const
{
    return m_panel->alpha();
}

bool IslandController::panelIgnoresMouse() const
{
    return m_panel->ignoresMouse();
}

bool IslandController::hoverExpanded() const
{
    return m_hover->expanded();
}

bool IslandController::tapPinnedExpanded() const
{
    return m_hover->pinned();
}

bool IslandController::pulseRunning() const
{
    return m_pulse->running();
}

bool IslandController::escapeGrabbed() const
{
    return m_hover->escapeGrabbed();
}

void IslandController::setMouseButtonsProbe(std::function<bool()> probe)
{
    m_hover->setMouseButtonsProbe(std::move(probe));
}

void IslandController::setEscapeGrabFactory(std::function<std::shared_ptr<platform::HotKeys>()> factory)
{
    m_hover->setEscapeGrabFactory(std::move(factory));
}

// Fallback for feeding calls that name no screen. The position is read at the moment of the call,
// so the answer changes as the pointer moves between displays.
platform::ScreenRef IslandController::screenUnderMouse() const
{
    return foundation::screenContaining(platform::service<platform::Screens>().mouseLocation());
}

// Resolves the slots rather than asking the view, so the answer already reflects a slot change
// that has not been refreshed yet. It is false while another slot wins over a filled inspector.
bool IslandController::isShowingInspector() const
{
    const auto target = resolveTarget();
    return target && std::holds_alternative<IslandInspectorData>(target->first);
}

QSizeF IslandController::preferredSize(const IslandGeometry& geometry, const IslandState& state, bool expanded,
                                       bool confirmingDiscard) const
{
    return m_sizes.preferredSize(geometry, state, expanded, confirmingDiscard);
}

QRectF IslandController::islandFrame(const IslandGeometry& geometry, double width, double height)
{
    return IslandFrames::settled(geometry, width, height);
}

// Judges the state and metrics the view holds now, unlike isShowingInspector(). Inside refresh()
// it is therefore meaningful only after both have been set.
bool IslandController::isExpandable() const
{
    const IslandView& view = m_panel->view();
    return isExpandableState(view.state(), view.metrics());
}

// Brings the panel in line with the slots. It can be called at any time and repeatedly; with no
// filled slot to show it collapses or hides the panel, otherwise it updates the view first and the
// panel last.
void IslandController::refresh(bool animated)
{
    // Raised on every call, animated or not, so a collapse started earlier can tell that it was
    // overtaken. If a collapse began as generation 7 and a toast arrives before it ends, this
    // becomes 8 and the callback holding 7 does nothing.
    const quint64 generation = ++m_animationGeneration;
    // The reduced-motion setting overrides the caller, so the panel then jumps straight to its
    // result.
    const bool animate = animated && !skin::reducedMotion();
    const auto target = resolveTarget();
    IslandPanel& panel = *m_panel;
    IslandView& view = panel.view();

    if (!target) {
        m_pulse->follow(HiddenState{});
        // Set before the collapse begins, so that a panel on its way out no longer takes clicks
        // meant for what lies beneath.
        panel.setIgnoresMouse(true);
        m_dismissal->setPointerHovering(false);
        m_hover->reset();
        // Forgetting the frame makes the next appearance count as a new one, and clearing the
        // announced controls has them logged again then.
        m_lastTargetFrame.reset();
        m_announcedButtons.clear();
        if (animate && panel.visible()) {
            panel.animate(IslandFrames::collapsedFrom(panel.frame()), 0, 0.16, true,
                          [this, generation] { finishCollapse(generation); });
        } else {
            hideNow();
        }
        return;
    }

    const auto& [state, screen] = *target;
    const IslandGeometry geometry = islandGeometry(screen);
    // Metrics and state go in before isExpandable() is asked, since it reads both from the view.
    view.setMetrics(geometry);
    view.setState(state);
    bool hover = false;
    if (isExpandable()) {
        hover = m_hover->expanded();
    } else {
        // A state that cannot expand is shown unhovered, and the hover starts over instead of
        // keeping an expansion from the state before.
        m_hover->reset();
    }
    view.setHovered(hover);
    m_pulse->follow(state);

    // Hover and discard confirmation are read back from the view after the new state went in,
    // because both affect the size.
    const QSizeF size = preferredSize(geometry, state, view.hovered(), view.confirmingDiscard());
    const QRectF frame = IslandFrames::settled(geometry, size.width(), size.height());
    panel.setIgnoresMouse(!isInteractiveState(state));
    // Compared before m_lastTargetFrame is overwritten on the next line. The store in turn has to
    // come before settledButtonCentres() and pointerInsideIsland(), which both read it.
    const bool same = m_lastTargetFrame && sameFrame(*m_lastTargetFrame, frame);
    m_lastTargetFrame = frame;
    // The layout for the log is computed only when debug output is on, which spares ordinary
    // refreshes the work.
    if (lcIsland().isDebugEnabled()) {
        // The end-to-end tests click the controls where this says. Said again only when a control
        // moved: a recording refreshes the island each second for its elapsed time alone.
        QList<std::pair<IslandButtonID, QPointF>> centres = settledButtonCentres();
        if (centres != m_announcedButtons) {
            for (const auto& [id, centre] : centres) {
                qCDebug(lcIsland).noquote() << QStringLiteral("island button %1.%2 at %3,%4")
                                                   .arg(int(id.kind))
                                                   .arg(id.payload)
                                                   .arg(qRound(centre.x()))
                                                   .arg(qRound(centre.y()));
            }
            m_announcedButtons = std::move(centres);
        }
    }

    panel.present(frame, IslandFrames::growingFrom(geometry, frame), same, animate);
    // Done after present(), so visible() describes the panel as it now stands. The pointer may
    // already rest where the island appears, so its position is checked here instead of waiting
    // for a report from the view.
    m_dismissal->arm(panel.visible() && pointerInsideIsland(4, 6));
}

// Works from the target frame and not from the window, which may still be animating towards it.
// Without a target the list is empty.
QList<std::pair<IslandButtonID, QPointF>> IslandController::settledButtonCentres() const
{
    QList<std::pair<IslandButtonID, QPointF>> centres;
    if (!m_lastTargetFrame) {
        return centres;
    }
    // The panel's window takes the frame rounded out to whole points, as setFrame places it.
    const QRect qt = platform::GlobalCoordinates::current().rectToQt(*m_lastTargetFrame).toAlignedRect();
    const IslandView& view = m_panel->view();
    // This is a copy, so giving it other bounds leaves the live view alone.
    IslandViewModel model = view.model();
    // Uses the rounded size: a frame starting at x 100.4 with width 220.2 ends at 320.6, covers
    // 100 to 321 and is laid out 221 wide.
    model.bounds = QRectF(QPointF(0, 0), QSizeF(qt.size()));
    for (const auto& [id, rect] : model.buttonLayout(view.sizes())) {
        // The layout is in view coordinates, so the window's corner is added: a centre at 30,20 in
        // a window at 100,10 becomes 130,30.
        centres.append({id, QPointF(qt.topLeft()) + rect.center()});
    }
    return centres;
}

void IslandController::raisePanel()
{
    if (m_panel->visible()) {
        m_panel->window().raise();
    }
}

// Runs when a collapse ends. Any refresh since then has raised the counter, and hiding now would
// take away what that refresh put up.
void IslandController::finishCollapse(quint64 generation)
{
    if (generation == m_animationGeneration) {
        hideNow();
    }
}

void IslandController::hideNow()
{
    m_panel->hideNow();
}

void IslandController::setHiddenForCapture(bool hidden)
{
    m_panel->setHiddenForCapture(hidden);
}

bool IslandController::hiddenForCapture() const
{
    return m_panel->hiddenForCapture();
}

void IslandController::setHiddenForRecording(bool hidden)
{
    m_panel->setHiddenForRecording(hidden);
}

bool IslandController::hiddenForRecording() const
{
    return m_panel->hiddenForRecording();
}

// m widens the island on all sides and t adds more above it. With m 4 and t 6, an island from y
// 800 with height 44 accepts 796 to 850, which is 10 above its top edge at 844.
bool IslandController::pointerInsideIsland(double m, double t) const
{
    if (!m_panel->visible()) {
        return false;
    }
    // The target frame is preferred, so the answer does not waver while the panel is still
    // animating.
    const QRectF r = m_lastTargetFrame.value_or(m_panel->frame());
    const QRectF grownRect(r.x() - m, r.y() - m, r.width() + 2 * m, r.height() + m + t); // y-up
    const QPointF p = platform::service<platform::Screens>().mouseLocation();
    // With y pointing up, bottom() is y plus height and so the upper edge on screen. The
    // comparisons include all four edges.
    return p.x() >= grownRect.left() && p.x() <= grownRect.right() && p.y() >= grownRect.top()
        && p.y() <= grownRect.bottom();
}

// ---- what times out ----

bool IslandController::isPointerHovering() const
{
    return m_dismissal->pointerHovering();
}

void IslandController::setHoldDismissForExternalPopover(bool hold)
{
    m_dismissal->setHoldForExternalPopover(hold);
}

void IslandController::scheduleCapturedActionsDismiss(double delay)
{
    m_dismissal->scheduleCapturedActions(delay);
}

void IslandController::showCapturedActions(const QUuid& captureID, const QImage& thumbnail, const QString& title,
                                           const platform::ScreenRef& screen)
{
    // Pending dismissals go first, so one armed for earlier content cannot take away the new
    // panel. The other two slots are emptied directly, which leaves a single refresh to move from
    // the old content to the new.
    m_dismissal->cancelAll();
    m_slots.setEmptyShelf(std::nullopt);
    m_slots.setToast(std::nullopt);
    // A null image becomes a null pointer, so the state carries either a usable thumbnail or none.
    const SharedImage image = thumbnail.isNull() ? nullptr : std::make_shared<const QImage>(thumbnail);
    m_slots.setCapturedActions(IslandSlot<CapturedActionsState>{{captureID, image, title, true}, screen});
    refresh(true);
    m_dismissal->armCapturedActions(4.6);
}

void IslandController::dismissCapturedActions(bool animated)
{
    // Read before the removal, which empties the slot. The removal runs even when nothing was
    // there, but the refresh is then skipped.
    const bool shown = m_slots.capturedActions().has_value();
    m_dismissal->removeCapturedActions();
    if (shown) {
        refresh(animated);
    }
}

void IslandController::clearEmptyShelf(bool animated)
{
    // As with the captured actions, the slot has to be checked before it is emptied, and an empty
    // one causes no refresh.
    const bool shown = m_slots.emptyShelf().has_value();
    m_dismissal->removeEmptyShelf();
    if (shown) {
        refresh(animated);
    }
}

// ---- slots ----

void IslandController::setBeckon(bool on, const platform::ScreenRef& screen)
{
    if (on) {
        const platform::ScreenRef target = screen ? screen : screenUnderMouse();
        // Repeating the call for the same screen changes nothing. Without a screen argument the
        // target follows the pointer, so a repeated call can still move the beckon to another
        // display.
        if (m_slots.beckonOn() && m_slots.beckonScreen() == target) {
            return;
        }
        m_slots.setBeckon(true, target);
    } else {
        if (!m_slots.beckonOn()) {
            return;
        }
        m_slots.setBeckon(false, nullptr);
    }
    refresh(true);
}

void IslandController::setScrolling(int frames, int height, const QImage& image, bool paused, ScrollAutoSpeed speed,
                                    const platform::ScreenRef& screen)
{
    const auto& current = m_slots.scrolling();
    // current refers into m_slots, so this is noted now; after setScrolling() below it would
    // describe the new value.
    const bool wasEmpty = !current;
    platform::ScreenRef target = screen;
    if (!target) {
        // Updates that name no screen stay where the capture first appeared, even if the pointer
        // has moved to another display since.
        target = (wasEmpty || !current->screen) ? screenUnderMouse() : current->screen;
    }
    const QImage scaled = scrollingThumbnailImage(image);
    const SharedImage thumbnail = scaled.isNull() ? nullptr : std::make_shared<const QImage>(scaled);
    m_slots.setScrolling(IslandSlot<ScrollingState>{{frames, height, thumbnail, paused, speed}, target});
    // Only the first update animates. Later ones change the figures and thumbnail in place, so a
    // running capture does not restart the motion with every frame.
    refresh(wasEmpty);
}

void IslandController::clearScrolling()
{
    if (m_slots.scrolling()) {
        m_slots.setScrolling(std::nullopt);
        refresh(true);
    }
}

// ---- toasts ----

void IslandController::placeToast(ToastState toast, const platform::ScreenRef& screen)
{
    // Sets no time limit; each of the three callers arms its own after placing the toast.
    m_dismissal->placeToast(IslandSlot<ToastState>{std::move(toast), screen ? screen : screenUnderMouse()});
}

void IslandController::showToast(const QString& title, const QString& symbol, const platform::ScreenRef& screen)
{
    placeToast({IslandToastKind::symbolToast(symbol), title, std::nullopt}, screen);
    m_dismissal->dismissToastAfter(1.45);
}

void IslandController::showShelfPauseToast(bool paused, const QString& message, const platform::ScreenRef& screen)
{
    placeToast({IslandToastKind::shelf(paused), message, std::nullopt}, screen);
    // The pause message stays longer than the resume message, 1.85 against 1.35.
    m_dismissal->dismissToastAfter(paused ? 1.85 : 1.35);
}

void IslandController::showCopiedColorToast(const inspection::SampleColor& color, inspection::ColorCopyFormat format,
                                            const platform::ScreenRef& screen)
{
    const QString subtitle =
        colorFormatName(format) + QStringLiteral(" · ") + foundation::localized(QStringLiteral("已复制"));
    placeToast({IslandToastKind::copied(color), colorText(color, format), subtitle}, screen);
    // Under the pointer the toast stays; leaving arms its shorter dismissal.
    if (!m_dismissal->pointerHovering()) {
        m_dismissal->dismissToastAfter(2.8);
    }
}

// ---- inspector ----

void IslandController::inspectorChanged(bool wasShowing)
{
    m_dismissal->removeToast();
    m_dismissal->removeEmptyShelf();
    if (wasShowing) {
        // A new reading in an inspector already on show is applied without motion. It animates
        // only if the hover's wish differs from what the view shows, for instance expanded() true
        // while hovered() is still false.
        refresh(m_hover->expanded() != m_panel->view().hovered());
    } else {
        // Comes before the refresh, which reads expanded(), so that an inspector appearing under a
        // resting pointer does not open at once.
        m_hover->suppressFor(0.26);
        refresh(true);
    }
}

void IslandController::inspectorCleared(bool emptied)
{
    // With emptied false the hover keeps what it knows, so an inspector that still has something
    // to show can stay expanded through the refresh.
    if (emptied) {
        m_hover->forget();
    }
    refresh(true);
}

void IslandController::showInspectorColor(const inspection::SampleColor& color,
                                          std::optional<inspection::ColorCopyFormat> format,
                                          const platform::ScreenRef& screen)
{
    m_inspector->showColor(color, format, screen);
}

void IslandController::showInspectorMeasurement(std::optional<IslandInspectorCopyTarget> copied,
                                                const platform::ScreenRef& screen, double widthPx, double heightPx,
                                                double diagonalPx, double scale)
{
    m_inspector->showMeasurement(copied, screen, widthPx, heightPx, diagonalPx, scale);
}

void IslandController::setInspectorCopied(std::optional<IslandInspectorCopyTarget> target)
{
    m_inspector->setCopied(target);
}

void IslandController::selectInspectorColor(int index)
{
    m_inspector->selectColor(index);
}

void IslandController::clearInspectorColor()
{
    m_inspector->clearColor();
}

void IslandController::clearInspectorMeasurement()
{
    m_inspector->clearMeasurement();
}

void IslandController::setShelfExpanded(bool expanded)
{
    if (expanded == m_slots.shelfExpanded()) {
        return;
    }
    // Changed before isShowingInspector() below, which resolves the slots afresh.
    m_slots.setShelfExpanded(expanded);
    if (expanded) {
        // The view has not been refreshed yet, so it still tells whether the inspector was on show
        // before the shelf opened. The collapsing branch asks the slots instead, because it needs
        // what will show next.
        m_hover->pause(std::holds_alternative<IslandInspectorData>(m_panel->view().state()));
    } else if (isShowingInspector()) {
        m_hover->suppressFor(0.24);
    }
    refresh(true);
}

// ---- pointer ----

void IslandController::pointerActivity(bool inside)
{
    // States that cannot expand leave the pointer entirely to the dismissal. For those that can,
    // the dismissal only notes whether the pointer is there, and the hover decides about
    // expanding.
    if (!isExpandable()) {
        m_dismissal->pointerActivity(inside);
        return;
    }
    m_dismissal->setPointerHovering(inside);
    if (inside) {
        m_hover->pointerEntered();
    } else {
        m_hover->pointerLeft();
    }
}

void IslandController::tapCompactBody()
{
    // Taps count only where there is an expansion to toggle or pin; on other states they are
    // ignored.
    if (isExpandable()) {
        m_hover->tap();
    }
}

void IslandController::pinnedKeyPressed(int qtKey)
{
    m_hover->pinnedKeyPressed(qtKey);
}

} // namespace vq::island
