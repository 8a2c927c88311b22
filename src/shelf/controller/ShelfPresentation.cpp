// Reveal and collapse, the panel's frame and suspension.
#include "shelf/ShelfLog.h"
#include "shelf/controller/ShelfPresentation.h"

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
#include "shelf/controller/ManageMenu.h"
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

// Turns the reveal state into what the panel window shows: where it stands, whether it is visible
// and how it fades. Callers change the state first and then call applyPresentation(), which either
// frames, lays out and shows the window, or fades it out and ends in runHideSteps(). Suspension
// and pause skip the fade and take the window away through takeWindowOffScreen(). The animation
// generation and the fade task are shared by these paths, so that a hide still waiting cannot act
// on a shelf revealed since. An empty shelf is collapsed and reported to the shell instead of
// being shown.
constexpr double kFadeDuration = 0.12;

QRect qtRect(const QRectF& yUp)
{
    // Rounds outward to whole pixels so the window never cuts off a fraction of the frame: a
    // converted rect from x 10.4 to 110.2 becomes 10 to 111.
    return platform::GlobalCoordinates::current().rectToQt(yUp).toAlignedRect();
}

} // namespace

ShelfPresentation::ShelfPresentation(FilmShelfController& shelf, FilmStore& store, FilmShelfView& view,
                                     ShelfWindow& window, ShelfThumbnails& thumbnails)
    : m_shelf(shelf), m_store(store), m_view(view), m_window(window), m_thumbnails(thumbnails)
{
}

void ShelfPresentation::markRevealed(double holdUntil)
{
    m_revealState.revealed = true;
    m_revealState.enterSince.reset();
    m_revealState.leaveSince.reset();
    m_revealState.awaitingPointerExit = false;
    // A shorter hold never cuts a longer one: with a hold until 103 in place, a new one until 102
    // leaves 103.
    m_revealState.holdUntil = std::max(m_revealState.holdUntil, holdUntil);
}

platform::ScreenRef ShelfPresentation::targetScreen()
{
    // The display ID comes first because a stored screen reference can go stale when displays
    // change. Only when no ID is set or its display is gone does the stored reference decide.
    if (m_targetDisplayID) {
        if (auto screen = foundation::screenForDisplayID(*m_targetDisplayID)) {
            return screen;
        }
    }
    return foundation::resolveScreen(m_targetScreen);
}

void ShelfPresentation::setTargetScreen(const platform::ScreenRef& screen)
{
    if (screen) {
        const quint32 id = foundation::screenDisplayID(screen);
        // A frozen drop frame is in one display's coordinates, so it goes when the ID changes. For
        // the same ID it stays and only the screen reference is renewed.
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

// Decides for both reveal() and foldEmptyShelf() whether the shell's empty state replaces the
// shelf. A removal that still has a compaction frame keeps the shelf up even after its last record
// is gone.
bool ShelfPresentation::shouldReportEmptyReveal() const
{
    // An import on its way will fill the shelf: it shows its progress, not the empty state. The
    // discard's status keeps its undo chip on the shelf for its whole time: folded away meanwhile,
    // the chip would vanish under a pointer on its way to it.
    const bool undoChipHeld = m_shelf.isStatusHeld() && m_view.statusPill()->offersUndo();
    return m_shelf.hearsEmptyReveal() && m_store.records().isEmpty() && !m_view.acceptingDrop()
        && !m_shelf.removalCompaction().frame() && !m_shelf.isImporting() && !undoChipHeld;
}

void ShelfPresentation::reveal(double hold)
{
    if (!m_shelf.isActive()) {
        return;
    }
    // Done before the empty check, because reportEmptyReveal() passes canUndoDiscard() on to the
    // shell and should not offer a discard that has run out.
    if (m_store.finalizeExpiredDiscard(referenceDateNow())) {
        m_shelf.discardUndo().refreshUndoState();
    }
    const QPointF mouse = platform::service<platform::Screens>().mouseLocation();
    if (shouldReportEmptyReveal()) {
        platform::ScreenRef screen = foundation::screenContaining(mouse);
        if (!screen) {
            screen = targetScreen();
        }
        if (!screen) {
            return;
        }
        setTargetScreen(screen);
        // The collapse is presented without a fade, so the panel is already hidden when the signal
        // goes out and the two never show together.
        m_revealState = ShelfRevealState::collapsed(false);
        applyPresentation(false);
        reportEmptyReveal(screen);
        return;
    }
    // With the pointer on no screen the previous target stays.
    if (auto screen = foundation::screenContaining(mouse)) {
        setTargetScreen(screen);
    }
    markRevealed(platform::service<platform::Clock>().uptime() + hold);
    applyPresentation(true);
}

// Also sets the panel's level from the same placement, so it is more than a query. Empty when no
// target screen can be found.
std::optional<QRectF> ShelfPresentation::shelfFrame()
{
    const auto screen = targetScreen();
    if (!screen) {
        return std::nullopt;
    }
    const ShelfPlacement placement =
        computeShelfPlacement(foundation::notchGeometry(screen), m_view, int(m_store.records().size()));
    m_window.setPanelLevel(placement.level);
    return placement.frame;
}

int ShelfPresentation::panelLevel() const
{
    return m_window.panelLevel();
}

void ShelfPresentation::applyPresentation(bool animated)
{
    if (!m_shelf.isActive()) {
        m_shelf.scheduleIdleThumbnailPurge();
        m_view.releaseHandCursor();
        m_window.clearShelfCursor();
        m_view.setRecentCaptureHighlight(false);
        m_window.hide();
        parkHiddenWindow();
        reportExpandedIfChanged();
        return;
    }
    // Each presentation takes a new number. A fade-out started as 7 finds 8 after a later call and
    // leaves the window alone.
    const int generation = ++m_animationGeneration;
    // A window's opacity shows only through a compositor; without one a fade is a pause.
    const bool fade = animated && !m_view.acceptingDrop() && !skin::reducedMotion()
        && platform::service<platform::Compositing>().running();
    if (!m_view.acceptingDrop()) {
        m_frozenDropFrame.reset();
    }
    m_fade.cancel();
    if (m_revealState.revealed) {
        m_shelf.cancelIdleThumbnailPurge();
        for (FilmCard* card : m_view.cards()) {
            if (card->thumbnail().isNull()) {
                card->setThumbnail(m_thumbnails.cachedOrLoad(card->record()));
            }
        }
        // Without the pointer tick nothing else gives the panel the mouse back.
        m_window.setIgnoresMouseEvents(false);
        const bool wasVisible = m_window.isVisible();
        // Read before setCollapsed(false) and show() below change both answers; the undo ripple
        // further down plays only when the shelf was really closed before.
        const bool countedCollapsed = !wasVisible || m_view.collapsed();
        std::optional<QRectF> frame;
        const std::optional<QRectF> removalFrame = m_shelf.removalCompaction().frame();
        if (m_view.acceptingDrop()) {
            // The first frame of a drop wins until the drop ends: if the record count changes from
            // 3 to 4 meanwhile, the target under the pointer does not move. A running removal's
            // frame comes next, and shelfFrame() is asked only when neither exists.
            frame = m_frozenDropFrame ? m_frozenDropFrame : (removalFrame ? removalFrame : shelfFrame());
            m_frozenDropFrame = frame;
        } else {
            frame = removalFrame ? removalFrame : shelfFrame();
        }
        // No frame means no target screen. The reveal state is left as it is, so a later
        // presentation can still show the shelf.
        if (!frame) {
            m_window.hide();
            return;
        }
        const QRect geometry = qtRect(*frame);
        if (m_window.geometry() != geometry) {
            m_window.setGeometry(geometry);
            // The window manager moves the window later: tests wait until the server has it here.
            qCDebug(lcShelf) << "shelf panel at" << geometry;
        }
        m_view.setCollapsed(false);
        m_view.layoutShelf();
        if (!wasVisible) {
            // Set before show(), otherwise a fade-in would flash at full opacity first.
            m_window.setWindowOpacity(fade ? 0.0 : 1.0);
            m_window.show();
            m_window.raise();
        }
        // The X window keeps the input region of its last showing, laid out for other cards;
        // until the next tick a click on a card placed anew would fall through the panel.
        m_shelf.syncHover();
        m_view.setRecentCaptureHighlight(m_window.isVisible());
        reportExpandedIfChanged();
        // Reopening an emptied shelf that can still undo draws attention to it. The ripple is
        // forced past its 0.6 s spacing.
        if (countedCollapsed && m_store.records().isEmpty() && m_store.canUndoDiscard()) {
            m_shelf.discardUndo().refreshUndoState();
            playUndoRipple(true);
        }
        // Without a fade the alpha is set at once, which also ends a fade-out still running.
        skin::animateAlpha(&m_window, fade ? kFadeDuration : 0.0, 1.0);
        return;
    }
    m_shelf.scheduleIdleThumbnailPurge();
    m_shelf.removalCompaction().abandon();
    m_view.releaseHandCursor();
    m_window.clearShelfCursor();
    m_view.setRecentCaptureHighlight(false);
    // From here on clicks go to what lies beneath, even while the panel is still fading out.
    m_window.setIgnoresMouseEvents(true);
    // Reported as the collapse begins, not when the fade ends 0.12 s later.
    reportExpandedIfChanged();
    if (fade && m_window.isVisible()) {
        skin::animateAlpha(&m_window, kFadeDuration, 0.0);
        // The task goes with this object, so it never outlives it.
        m_fade.after(kFadeDuration, [this, generation] {
            m_fade.done();
            // A later presentation voids this fade.
            if (generation == m_animationGeneration && !m_revealState.revealed) {
                runHideSteps();
            }
        });
        return;
    }
    runHideSteps();
}

void ShelfPresentation::runHideSteps()
{
    m_breezeNeedsIntroduction = true;
    m_shelf.stopBreeze();
    m_window.hide();
    m_view.setCollapsed(true);
    // Opacity returns to full only after hide(), so the jump is not seen.
    skin::animateAlpha(&m_window, 0.0, 1.0);
    parkHiddenWindow();
    foundation::scheduleMemoryRelief(1.5);
}

void ShelfPresentation::parkHiddenWindow()
{
    // Hidden for a capture the panel comes back within moments at the same frame: parked, it
    // would be laid out and moved again on its way back.
    if ((m_shelf.isActive() && m_revealState.revealed) || m_window.isVisible() || m_suspended) {
        return;
    }
    if (m_window.size() != QSize(1, 1)) {
        m_window.resize(1, 1);
    }
}

void ShelfPresentation::reportExpandedIfChanged()
{
    const bool expanded = m_shelf.isActive() && m_revealState.revealed;
    if (expanded == m_lastReportedExpanded) {
        return;
    }
    // Stored before the signal, so a slot that leads back here does not report the same change
    // twice.
    m_lastReportedExpanded = expanded;
    Q_EMIT m_shelf.expandedChanged(expanded);
}

bool ShelfPresentation::foldEmptyShelf()
{
    if (!shouldReportEmptyReveal()) {
        return false;
    }
    qCDebug(lcShelf) << "shelf folds away: it was emptied";
    m_revealState = ShelfRevealState::collapsed(false);
    applyPresentation(false);
    if (auto screen = targetScreen()) {
        reportEmptyReveal(screen);
    }
    return true;
}

void ShelfPresentation::reportEmptyReveal(const platform::ScreenRef& screen)
{
    Q_EMIT m_shelf.emptyShelfRevealed(screen, m_store.canUndoDiscard());
}

void ShelfPresentation::playUndoRipple(bool force)
{
    if (!m_store.canUndoDiscard() || !m_revealState.revealed || m_shelf.isPaused() || m_suspended) {
        return;
    }
    const double t = platform::service<platform::Clock>().uptime();
    // After a ripple at 10.0 an unforced one at 10.5 is dropped. A forced one plays and starts the
    // 0.6 s anew.
    if (!force && t - m_lastUndoRippleAt < 0.6) {
        return;
    }
    m_lastUndoRippleAt = t;
    m_view.layoutShelf();
    if (!skin::reducedMotion()) {
        m_view.manageButton()->setManageEchoActive(true);
        m_view.triggerManageEcho();
        if (ShelfStatusView* pill = m_view.statusPill(); pill->isVisible() && pill->offersUndo()) {
            pill->triggerUndoEcho();
        }
    }
}

void ShelfPresentation::endSuspension()
{
    // Cleared first, since parkHiddenWindow() and playUndoRipple() do nothing while it is set. The
    // reveal state was kept through the suspension, so a shelf that was open comes back by itself.
    m_suspended = false;
    m_shelf.schedulePointerTick(0.08);
    orderFrontIfRevealed();
    parkHiddenWindow(); // it stays away (collapsed meanwhile, or paused)
}

void ShelfPresentation::collapseQuietly()
{
    m_revealState = ShelfRevealState{};
    applyPresentation(false);
}

void ShelfPresentation::suspend()
{
    if (auto screen = targetScreen()) {
        Q_EMIT m_shelf.externalDragBeckonChanged(false, screen);
    }
    m_shelf.removalCompaction().abandon();
    m_view.setCapturePickerOpen(false);
    m_view.dismissActionHint();
    m_view.endDropTargeting();
    m_frozenDropFrame.reset();
    // Must be set before takeWindowOffScreen(), which would otherwise be free to park the window.
    // As the reveal state stays untouched, the suspension itself is not reported as a collapse.
    m_suspended = true;
    m_breezeNeedsIntroduction = true;
    m_shelf.stopBreeze();
    m_shelf.manageMenu().close(); // it would land in the picture and act on a hidden shelf
    m_shelf.endGestures();
    for (FilmCard* card : m_view.cards()) {
        if (card->hot()) {
            card->setHot(false, false);
        }
    }
    m_view.setRecentCaptureHighlight(false);
    takeWindowOffScreen();
}

void ShelfPresentation::orderFrontIfRevealed()
{
    if (!m_shelf.isActive()) {
        return;
    }
    applyPresentation(false);
    if (m_revealState.revealed) {
        // applyPresentation() raises the window only when it was hidden; this also brings forward
        // one already showing.
        m_window.raise();
        m_window.refreshCursorRects();
    }
}

void ShelfPresentation::hideForPause()
{
    // Voids a fade-out still waiting, as its number no longer matches.
    ++m_animationGeneration;
    m_breezeNeedsIntroduction = true;
    m_shelf.stopBreeze();
    m_shelf.removalCompaction().abandon();
    m_shelf.manageMenu().close();
    m_view.dismissActionHint();
    m_view.endDropTargeting();
    m_frozenDropFrame.reset();
    m_shelf.endGestures();
    // Unlike suspend(), the pause gives up the reveal. It has to happen before
    // takeWindowOffScreen(), so that the collapse is reported and the window may be parked.
    m_revealState = ShelfRevealState::collapsed(true);
    m_view.setCollapsed(true);
    m_window.setIgnoresMouseEvents(true);
    takeWindowOffScreen();
}

void ShelfPresentation::takeWindowOffScreen()
{
    m_view.releaseHandCursor();
    m_window.clearShelfCursor();
    m_window.hide();
    parkHiddenWindow();
    reportExpandedIfChanged();
    m_shelf.schedulePointerTick(0, true);
}

void ShelfPresentation::handleScreensChanged()
{
    m_shelf.stopBreeze();
    m_shelf.removalCompaction().abandon();
    m_view.endDropTargeting();
    m_frozenDropFrame.reset();
    // A display that is still there gets a fresh screen reference. For one that is gone both are
    // cleared, and targetScreen() falls back to resolving an empty reference.
    if (m_targetDisplayID) {
        if (auto screen = foundation::screenForDisplayID(*m_targetDisplayID)) {
            m_targetScreen = screen;
        } else {
            m_targetScreen.reset();
            m_targetDisplayID.reset();
        }
    }
    applyPresentation(false);
}

} // namespace vq::shelf
