// Reveal and collapse, the panel's frame, the status line and suspension.
#include "shelf/controller/FilmShelfController.h"

#include "foundation/MemoryRelief.h"
#include "foundation/NotchGeometry.h"
#include "foundation/ScreenLookup.h"
#include "platform/Compositing.h"
#include "platform/GlobalCoordinates.h"
#include "platform/Screens.h"
#include "platform/Services.h"
#include "foundation/Weakly.h"
#include "shelf/controller/DiscardUndo.h"
#include "shelf/controller/RemovalCompaction.h"
#include "shelf/controller/ShelfFrame.h"
#include "shelf/controller/ShelfPointerTick.h"
#include "shelf/controller/ShelfThumbnails.h"
#include "shelf/store/FilmStore.h"
#include "shelf/store/ReferenceDate.h"
#include "shelf/views/FilmCard.h"
#include "shelf/views/FilmShelfView.h"
#include "shelf/views/ShelfActionButton.h"
#include "shelf/views/ShelfStatusView.h"
#include "shelf/views/ShelfWindow.h"
#include "skin/AlphaFade.h"
#include "skin/Motion.h"

namespace vq::shelf {
namespace {

// In seconds. The same value times the fade-in, the fade-out and the task that hides the window,
// so the window goes away as its alpha reaches zero.
constexpr double kFadeDuration = 0.12;

// Turns a frame with y growing upwards into Qt's coordinates. toAlignedRect rounds outwards, so no
// edge is cut: x 10.4 with width 99.4 becomes x 10 with width 100.
QRect qtRect(const QRectF& yUp)
{
    return platform::GlobalCoordinates::current().rectToQt(yUp).toAlignedRect();
}

} // namespace

// The display's ID comes first, looked up anew on each call. A failed lookup leaves the ID in
// place, so the same display is found again if it comes back before handleScreensChanged drops it.
platform::ScreenRef FilmShelfController::targetScreen()
{
    if (m_targetDisplayID) {
        if (auto screen = screenForDisplayID(*m_targetDisplayID)) {
            return screen;
        }
    }
    return resolveScreen(m_targetScreen);
}

// Screen and ID are set or cleared together. The frozen drop frame belongs to one display, so it
// goes when the ID changes and stays when the same display is set again.
void FilmShelfController::setTargetScreen(const platform::ScreenRef& screen)
{
    if (screen) {
        const quint32 id = screenDisplayID(screen);
        if (m_targetDisplayID != id) {
            m_frozenDropFrame.reset();
        }
        m_targetScreen = screen;
        m_targetDisplayID = id;
        return;
    }
    if (m_targetDisplayID) {
        m_frozenDropFrame.reset();
    }
    m_targetScreen.reset();
    m_targetDisplayID.reset();
}

// With no handler set this is false, and an empty shelf is revealed like any other. A removal
// still holding its frame also counts as not yet empty.
bool FilmShelfController::shouldReportEmptyReveal() const
{
    // An import on its way will fill the shelf: it shows its progress, not the empty state.
    return onEmptyShelfReveal && m_store->records().isEmpty() && !m_view->acceptingDrop && !m_removalCompaction->frame()
           && !isImporting();
}

void FilmShelfController::reveal(double hold)
{
    if (!isActive()) {
        return;
    }
    // Done before the emptiness test, so that what follows, and the undo flag given to the
    // empty-reveal handler, no longer sees a discard whose time has run out.
    if (m_store->finalizeExpiredDiscard(referenceDateNow())) {
        m_discardUndo->refreshUndoState();
    }
    const QPointF mouse = platform::service<platform::Screens>().mouseLocation();
    if (shouldReportEmptyReveal()) {
        platform::ScreenRef screen = screenContaining(mouse);
        if (!screen) {
            screen = targetScreen();
        }
        // Without a screen nothing has been changed yet: the reveal state stays as it was.
        if (!screen) {
            return;
        }
        setTargetScreen(screen);
        // The panel is put away, without a fade, before the handler hears of the empty reveal.
        m_revealState = ShelfRevealState::collapsed(false);
        applyPresentation(false);
        reportEmptyReveal(screen);
        return;
    }
    if (auto screen = screenContaining(mouse)) {
        setTargetScreen(screen);
    }
    m_revealState.revealed = true;
    m_revealState.enterSince.reset();
    m_revealState.leaveSince.reset();
    m_revealState.awaitingPointerExit = false;
    // A shorter hold does not cut a longer one: reveal(15) at 100 holds until 115, and reveal(2)
    // at 105 would give 107, so 115 stays.
    m_revealState.holdUntil = std::max(m_revealState.holdUntil, now() + hold);
    applyPresentation(true);
}

// Besides returning the frame, this sets the window's panel level from the same placement. A
// caller that uses a frozen or removal frame instead leaves the level as it was.
std::optional<QRectF> FilmShelfController::shelfFrame()
{
    const auto screen = targetScreen();
    if (!screen) {
        return std::nullopt;
    }
    const ShelfPlacement placement = computeShelfPlacement(notchGeometry(screen), *m_view, int(m_store->records().size()));
    m_window->panelLevel = placement.level;
    return placement.frame;
}

int FilmShelfController::panelLevel() const
{
    return m_window->panelLevel;
}

// Brings window and view in line with m_revealState, which callers set first. There are three ways
// through: inactive hides at once, revealed places and shows the panel, and otherwise it is
// hidden, after a fade if one can be seen.
void FilmShelfController::applyPresentation(bool animated)
{
    if (!isActive()) {
        scheduleIdleThumbnailPurge();
        m_view->releaseHandCursor();
        m_window->clearShelfCursor();
        m_view->setRecentCaptureHighlight(false);
        m_window->hide();
        parkHiddenWindow();
        reportExpandedIfChanged();
        return;
    }
    // Each pass while active takes a new number. The delayed hide below compares its own with the
    // latest, so it does nothing once another pass has run.
    const int generation = ++m_animationGeneration;
    // A window's opacity shows only through a compositor; without one a fade is a pause.
    const bool fade = animated && !m_view->acceptingDrop && !reducedMotion()
                      && platform::service<platform::Compositing>().running();
    if (!m_view->acceptingDrop) {
        m_frozenDropFrame.reset();
    }
    auto& clock = platform::service<platform::Clock>();
    cancelTask(m_fadeWork);
    if (m_revealState.revealed) {
        cancelTask(m_idleThumbnailPurgeWork);
        // Cards may have lost their thumbnails to the idle purge scheduled at the last collapse,
        // so the missing ones are fetched again before the panel shows.
        for (FilmCard* card : m_view->cards()) {
            if (card->thumbnail().isNull()) {
                card->setThumbnail(m_thumbnails->cachedOrLoad(card->record()));
            }
        }
        // Without the pointer tick nothing else gives the panel the mouse back.
        m_window->setIgnoresMouseEvents(false);
        // Both values are read before the window is shown and the view expanded; afterwards they
        // could no longer tell an opening from a refresh.
        const bool wasVisible = m_window->isVisible();
        const bool countedCollapsed = !wasVisible || m_view->collapsed();
        std::optional<QRectF> frame;
        const std::optional<QRectF> removalFrame = m_removalCompaction->frame();
        if (m_view->acceptingDrop) {
            // The first frame used during a drop is kept for the rest of it, so the panel does not
            // move under the pointer. A removal's frame goes before a computed one.
            frame = m_frozenDropFrame ? m_frozenDropFrame : (removalFrame ? removalFrame : shelfFrame());
            m_frozenDropFrame = frame;
        } else {
            frame = removalFrame ? removalFrame : shelfFrame();
        }
        if (!frame) {
            m_window->hide();
            return;
        }
        const QRect geometry = qtRect(*frame);
        // Also undoes the 1 by 1 size that parkHiddenWindow gave the hidden window.
        if (m_window->geometry() != geometry) {
            m_window->setGeometry(geometry);
        }
        m_view->setCollapsed(false);
        m_view->layoutShelf();
        if (!wasVisible) {
            // Set before show(), so a fading panel does not flash up opaque. A window already
            // visible keeps its present alpha and goes on from there.
            m_window->setWindowOpacity(fade ? 0.0 : 1.0);
            m_window->show();
            m_window->raise();
        }
        // The X window keeps the input region of its last showing, laid out for other cards;
        // until the next tick a click on a card placed anew would fall through the panel.
        syncHover();
        m_view->setRecentCaptureHighlight(m_window->isVisible());
        reportExpandedIfChanged();
        // The panel has just opened on an empty shelf whose last discard can be undone, so the way
        // back is pointed out. Forcing skips the minimum gap between ripples.
        if (countedCollapsed && m_store->records().isEmpty() && m_store->canUndoDiscard()) {
            m_discardUndo->refreshUndoState();
            playUndoRipple(true);
        }
        // Without a fade the alpha is set at once, which also ends a fade-out still running.
        animateAlpha(m_window.get(), fade ? kFadeDuration : 0.0, 1.0);
        return;
    }
    scheduleIdleThumbnailPurge();
    m_removalCompaction->abandon();
    m_view->releaseHandCursor();
    m_window->clearShelfCursor();
    m_view->setRecentCaptureHighlight(false);
    // Clicks pass through from the start of the fade-out, not just from its end.
    m_window->setIgnoresMouseEvents(true);
    reportExpandedIfChanged();
    if (fade && m_window->isVisible()) {
        animateAlpha(m_window.get(), kFadeDuration, 0.0);
        // The task may fire after the controller is gone; the QPointer is then null.
        const QPointer<FilmShelfController> self(this);
        m_fadeWork = clock.after(kFadeDuration, [self, generation] {
            if (!self) {
                return;
            }
            self->m_fadeWork = 0;
            // A later presentation voids this fade.
            if (generation == self->m_animationGeneration && !self->m_revealState.revealed) {
                self->runHideSteps();
            }
        });
        return;
    }
    runHideSteps();
}

// The window is hidden before the view collapses and the alpha returns to 1, so neither change is
// seen. Parking comes after the hide because it leaves a visible window alone.
void FilmShelfController::runHideSteps()
{
    m_breezeNeedsIntroduction = true;
    stopBreeze();
    m_window->hide();
    m_view->setCollapsed(true);
    animateAlpha(m_window.get(), 0.0, 1.0);
    parkHiddenWindow();
    scheduleMemoryRelief(1.5);
}

// Shrinks the hidden window to one pixel. A visible window, or one about to be shown by an active,
// revealed shelf, keeps its size; the next reveal sets the full geometry again.
void FilmShelfController::parkHiddenWindow()
{
    if ((isActive() && m_revealState.revealed) || m_window->isVisible()) {
        return;
    }
    if (m_window->size() != QSize(1, 1)) {
        m_window->resize(1, 1);
    }
}

void FilmShelfController::reportExpandedIfChanged()
{
    const bool expanded = isActive() && m_revealState.revealed;
    if (expanded == m_lastReportedExpanded) {
        return;
    }
    // Stored before the callback, so a callback that leads back here does not report the same
    // state twice.
    m_lastReportedExpanded = expanded;
    if (onExpandedChanged) {
        onExpandedChanged(expanded);
    }
}

void FilmShelfController::showStatus(const QString& text, double seconds)
{
    m_view->setStatus(text, false, nullptr);
    holdStatus(seconds, [](FilmShelfController& shelf) {
        shelf.m_view->setStatus(QString(), false, nullptr);
        shelf.m_discardUndo->refreshUndoState();
    });
}

// One task serves all status texts: a new one cancels the old, so an earlier text's timer cannot
// clear a later text.
void FilmShelfController::holdStatus(double seconds, std::function<void(FilmShelfController&)> then)
{
    cancelTask(m_statusWork);
    m_statusWork = platform::service<platform::Clock>().after(
        seconds, weakly(*this, [then = std::move(then)](FilmShelfController& shelf) {
            // Cleared before the continuation runs, which may itself call holdStatus and store a
            // new task.
            shelf.m_statusWork = 0;
            then(shelf);
        }));
}

void FilmShelfController::reportEmptyReveal(const platform::ScreenRef& screen)
{
    if (onEmptyShelfReveal) {
        onEmptyShelfReveal(screen, m_store->canUndoDiscard());
    }
}

// Unforced ripples closer than 0.6 seconds are dropped: after one at 10.0, a call at 10.4 does
// nothing and one at 10.7 plays. With reduced motion the layout is still brought up to date, but
// no echo runs.
void FilmShelfController::playUndoRipple(bool force)
{
    if (!m_store->canUndoDiscard() || !m_revealState.revealed || isPaused() || m_suspended) {
        return;
    }
    const double t = now();
    if (!force && t - m_lastUndoRippleAt < 0.6) {
        return;
    }
    m_lastUndoRippleAt = t;
    m_view->layoutShelf();
    if (!reducedMotion()) {
        m_view->manageButton()->manageEchoActive = true;
        if (m_view->manageButton()->onTriggerManageEcho) {
            m_view->manageButton()->onTriggerManageEcho();
        }
        if (ShelfStatusView* pill = m_view->statusPill(); pill->isVisible() && pill->onUndo) {
            pill->triggerUndoEcho();
        }
    }
}

// The flag is cleared first, since the presentation that follows may play the undo ripple, which
// is refused while suspended.
void FilmShelfController::endSuspension()
{
    m_suspended = false;
    schedulePointerTick(0.08);
    orderFrontIfRevealed();
}

// Resets the whole reveal state, a running hold included, and hides without a fade.
void FilmShelfController::collapseQuietly()
{
    m_revealState = ShelfRevealState{};
    applyPresentation(false);
}

// Puts away whatever is open or in progress and hides the window at once. It does not itself reset
// m_revealState, so endSuspension can bring a revealed panel back through orderFrontIfRevealed.
void FilmShelfController::suspend()
{
    if (auto screen = targetScreen(); screen && onExternalDragBeckon) {
        onExternalDragBeckon(false, screen);
    }
    m_removalCompaction->abandon();
    m_view->setCapturePickerOpen(false);
    m_view->dismissActionHint();
    m_view->endDropTargeting();
    m_frozenDropFrame.reset();
    m_suspended = true;
    m_breezeNeedsIntroduction = true;
    stopBreeze();
    closeManagementMenu();  // it would land in the picture and act on a hidden shelf
    m_interactions.clear();
    for (FilmCard* card : m_view->cards()) {
        if (card->hot()) {
            card->setHot(false, false);
        }
    }
    m_view->releaseHandCursor();
    m_window->clearShelfCursor();
    m_view->setRecentCaptureHighlight(false);
    m_window->hide();
    parkHiddenWindow();
    reportExpandedIfChanged();
    schedulePointerTick(0, true);
}

void FilmShelfController::orderFrontIfRevealed()
{
    if (!isActive()) {
        return;
    }
    applyPresentation(false);
    if (m_revealState.revealed) {
        // applyPresentation raises the window only when it was hidden, so one already showing is
        // raised here.
        m_window->raise();
        m_window->refreshCursorRects();
    }
}

// Frames from the old screen layout are dropped, and the screen is fetched again by its ID. If
// that display is gone, reference and ID are both cleared and targetScreen falls back to
// resolveScreen with an empty reference.
void FilmShelfController::handleScreensChanged()
{
    stopBreeze();
    m_removalCompaction->abandon();
    m_view->endDropTargeting();
    m_frozenDropFrame.reset();
    if (m_targetDisplayID) {
        if (auto screen = screenForDisplayID(*m_targetDisplayID)) {
            m_targetScreen = screen;
        } else {
            m_targetScreen.reset();
            m_targetDisplayID.reset();
        }
    }
    applyPresentation(false);
}

} // namespace vq::shelf
