#pragma once

#include "platform/ClockTask.h"
#include "platform/ScreenInfo.h"
#include "shelf/controller/ShelfRevealState.h"

#include <QRectF>

#include <optional>

namespace vq::shelf {

class FilmShelfController;

// How the shelf stands on screen: the screen it follows, its frame, the reveal and the collapse
// with their fade, the hiding for a capture and the reports of what the shell sees. Owns the
// frozen drop frame and the fade. Main thread only.
class ShelfPresentation {
public:
    // revealState, suspended and breezeIntroduction: the controller's, which this moves too.
    ShelfPresentation(FilmShelfController& shelf, ShelfRevealState& revealState, bool& suspended,
                      bool& breezeIntroduction);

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
    ShelfRevealState& m_revealState;
    bool& m_suspended;
    bool& m_breezeIntroduction;
    platform::ScreenRef m_targetScreen;
    std::optional<quint32> m_targetDisplayID;
    std::optional<QRectF> m_frozenDropFrame;
    int m_animationGeneration = 0;
    bool m_lastReportedExpanded = false;
    double m_lastUndoRippleAt = 0;
    platform::ClockTask m_fade;
};

} // namespace vq::shelf
