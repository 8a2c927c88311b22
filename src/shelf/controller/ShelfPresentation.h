#pragma once

#include "platform/ClockTask.h"
#include "platform/ScreenInfo.h"
#include "shelf/controller/ShelfRevealState.h"

#include <QRectF>

#include <optional>

namespace vq::shelf {
class FilmStore;

class FilmShelfController;
class ShelfThumbnails;
class FilmShelfView;
class ShelfWindow;

// How the shelf stands on screen: the screen it follows, its frame, the reveal and the collapse
// with their fade, the hiding for a capture and the reports of what the shell sees. Owns the
// frozen drop frame and the fade, the reveal state, the suspension and whether the next sway is
// the shorter first one; the others ask it. Main thread only.
class ShelfPresentation {
public:
    ShelfPresentation(FilmShelfController& shelf, FilmStore& store, FilmShelfView& view, ShelfWindow& window,
                      ShelfThumbnails& thumbnails);

    bool isRevealed() const { return m_revealState.revealed; }
    const ShelfRevealState& revealState() const { return m_revealState; }
    // Puts the shelf in a reveal state as it stands, without presenting it (applyPresentation does).
    void setRevealState(const ShelfRevealState& state) { m_revealState = state; }
    // Revealed now, held at least until holdUntil (uptime seconds), nothing pending.
    void markRevealed(double holdUntil);
    // Hidden for a capture: nothing shows and the tick stops until endSuspension().
    bool isSuspended() const { return m_suspended; }
    // The next sway waits the shorter first time (set whenever the shelf comes back).
    bool breezeNeedsIntroduction() const { return m_breezeNeedsIntroduction; }
    void setBreezeNeedsIntroduction(bool needed) { m_breezeNeedsIntroduction = needed; }

    void reveal(double hold);
    void applyPresentation(bool animated);
    std::optional<QRectF> shelfFrame();
    int panelLevel() const;
    void suspend();
    void endSuspension();
    void collapseQuietly();
    void orderFrontIfRevealed();
    void setTargetScreen(const platform::ScreenRef& screen);
    platform::ScreenRef targetScreen();
    bool shouldReportEmptyReveal() const;
    void reportEmptyReveal(const platform::ScreenRef& screen);
    // An emptied shelf folds away and tells the shell, which shows the empty state instead:
    // true when it did (shouldReportEmptyReveal held).
    bool foldEmptyShelf();
    void parkHiddenWindow();
    void reportExpandedIfChanged();
    void playUndoRipple(bool force);
    void handleScreensChanged();
    // The pause: every motion stops and the shelf goes away at once.
    void hideForPause();
    // The drop target's frame, frozen while something is dragged over the shelf.
    void thawDropFrame() { m_frozenDropFrame.reset(); }
    int animationGeneration() const { return m_animationGeneration; }

private:
    void runHideSteps();
    // Off the screen at once: no hand cursor left behind, parked, the change of state reported
    // and the pointer looked at again.
    void takeWindowOffScreen();

    FilmShelfController& m_shelf;
    FilmStore& m_store;
    FilmShelfView& m_view;
    ShelfWindow& m_window;
    ShelfThumbnails& m_thumbnails;
    ShelfRevealState m_revealState;
    bool m_suspended = false;
    bool m_breezeNeedsIntroduction = true;
    platform::ScreenRef m_targetScreen;
    std::optional<quint32> m_targetDisplayID;
    std::optional<QRectF> m_frozenDropFrame;
    int m_animationGeneration = 0;
    bool m_lastReportedExpanded = false;
    double m_lastUndoRippleAt = 0;
    platform::ClockTask m_fade;
};

} // namespace vq::shelf
