#pragma once

#include "shelf/views/EffectsLayer.h"

#include <QList>
#include <QPointF>

#include <optional>

namespace vq::shelf {

// What the engine reads of the shelf each frame.
struct EffectsInputs {
    bool collapsed = false;
    bool acceptingDrop = false;
    bool dropTargeted = false;
    bool selectMode = false;
    bool highlightUndo = false; // the manage button shows the undo offer
    bool undoExpired = false; // its deadline has passed
    bool darkAppearance = false;
    bool reducedMotion = false;
    QPointF pasteCenter;
    double pasteWidth = 26;
    QPointF manageCenter;
    double manageWidth = 26;
    double pasteScale = 1; // the buttons' current effect scales
    double manageScale = 1;
    struct Card {
        bool isImage = true;
        bool hot = false;
        double hoverDamp = 1;
    };
    QList<Card> cards;

    bool undoActive() const { return highlightUndo && !undoExpired; }
};

// The values of one frame, for the paste and manage buttons, the effects layer and the cards.
struct EffectsFrame {
    double plusBackingBlend = 0;
    double plusTintBlend = 0;
    double plusRotateBlend = 0;
    double plusLandFlashAlpha = 0;
    double plusLandRimAlpha = 0;
    double pasteScale = 1;
    bool redisplayPaste = false;
    double manageUndoRotation = 0;
    double manageUndoBreath = 0;
    double manageScale = 1;
    bool manageEchoActive = false;
    bool redisplayManage = false;
    EffectsLayerValues layer;
    bool layerHidden = true;
    struct Jiggle {
        double angle = 0; // radians
        double bobY = 0; // points
        double hoverDamp = 1;
    };
    QList<Jiggle> jiggle; // empty when the jiggle did not run this frame
};

// The frame-by-frame engine behind the shelf's motion: the paste button's drop glow, enter bump
// and landing flash, the manage button's undo breath and echo, and the select-mode jiggle of
// image cards. A plain model advanced from elapsed time; the view runs it on the clock only
// while active() holds.
class ShelfEffectsEngine {
public:
    enum class StepResult { frame, undoExpired, collapsed, finished };

    bool active(double now, const EffectsInputs& in) const;
    // Re-evaluates after an input changed: starts the jiggle clock or ends it; when nothing is
    // active, resets every value (the view then stops its frames).
    void start(double now, const EffectsInputs& in);
    // One frame at now. undoExpired: the offer ran out this frame (nothing else was done);
    // collapsed: the shelf is collapsed; finished: the frame was made and nothing is active any
    // more (values reset).
    StepResult step(double now, const EffectsInputs& in, EffectsFrame& frame);
    // The values without advancing time.
    EffectsFrame current(double now, const EffectsInputs& in) const;
    void reset();
    void stopFrames() { m_lastStepTime.reset(); }

    void triggerManageEcho(double now);
    void clearManageEcho() { m_manageEchoStart.reset(); }
    void playPlusLanding(double now) { m_plusLandStart = now; }
    void beginPlusEnter(double now);
    void setUndoShown(bool shown, double now);

    double plusDropHoverBlend() const { return m_plusDropHoverBlend; }
    double plusRotateBlend() const { return m_plusRotateBlend; }
    double plusPhase() const { return m_plusPhase; }
    std::optional<double> plusEnterStart() const { return m_plusEnterStart; }
    std::optional<double> plusLandStart() const { return m_plusLandStart; }
    std::optional<double> manageEchoStart() const { return m_manageEchoStart; }
    std::optional<double> manageUndoStartedAt() const { return m_manageUndoStartedAt; }
    std::optional<double> jiggleStartedAt() const { return m_jiggleStartedAt; }
    std::optional<double> lastStepTime() const { return m_lastStepTime; }

private:
    void fillLayer(EffectsFrame& frame, const EffectsInputs& in, double drag, std::optional<double> land,
                   std::optional<double> echo, double undoElapsed, bool undoActive) const;

    std::optional<double> m_lastStepTime;
    double m_plusDropHoverBlend = 0;
    std::optional<double> m_plusEnterStart;
    std::optional<double> m_plusLandStart;
    double m_plusPhase = 0;
    double m_plusRotateBlend = 0;
    std::optional<double> m_manageUndoStartedAt;
    std::optional<double> m_manageEchoStart;
    std::optional<double> m_jiggleStartedAt;
};

} // namespace vq::shelf
