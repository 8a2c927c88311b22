/*
 * Keeps the running state of the shelf's button effects and card jiggle and turns it into plain
 * numbers for one frame. Timed effects are held as optional start times and measured against the
 * caller's now, so nothing here reads a clock or paints. start() follows input changes, step()
 * advances the state and drops effects that have run out, and current() derives a frame from the
 * same state without changing it. Once active() turns false, reset() clears the paste and echo
 * state, while the undo and jiggle start times survive it.
 */
#include "shelf/views/EffectsEngine.h"

#include <algorithm>
#include <cmath>

namespace vq::shelf {
namespace {

// All in seconds. drawEffectsLayer() tests the landing and echo ages against the same 0.72 and
// 1.15, so change both places together.
constexpr double kEnterDuration = 0.48;
constexpr double kLandDuration = 0.72;
constexpr double kEchoDuration = 1.15;

} // namespace

// The time is ignored: an effect past its end still counts as active until step() clears its
// start. Reduced motion stops the undo breath and the jiggle from keeping frames running, but not
// the paste effects or the echo.
bool ShelfEffectsEngine::active(double, const EffectsInputs& in) const
{
    if (in.collapsed) {
        return false;
    }
    const bool paste = in.acceptingDrop || m_plusDropHoverBlend > 0.002 || m_plusEnterStart || m_plusLandStart
        || m_plusRotateBlend > 0.002;
    const bool manage = m_manageEchoStart || (in.undoActive() && !in.reducedMotion);
    const bool jiggle = in.selectMode && !in.cards.isEmpty() && !in.reducedMotion;
    return paste || manage || jiggle;
}

void ShelfEffectsEngine::start(double now, const EffectsInputs& in)
{
    if (in.selectMode && !in.collapsed && !in.cards.isEmpty()) {
        // A running jiggle clock is kept, so repeated calls during select mode do not replay the
        // ease-in.
        if (!m_jiggleStartedAt) {
            m_jiggleStartedAt = now;
        }
    } else {
        m_jiggleStartedAt.reset();
    }
    if (active(now, in)) {
        if (!m_lastStepTime) {
            m_lastStepTime = now;
        }
    } else {
        reset();
    }
}

void ShelfEffectsEngine::reset()
{
    m_lastStepTime.reset();
    m_plusDropHoverBlend = 0;
    m_plusEnterStart.reset();
    m_plusLandStart.reset();
    m_plusPhase = 0;
    m_plusRotateBlend = 0;
    m_manageEchoStart.reset();
}

void ShelfEffectsEngine::triggerManageEcho(double now)
{
    // The echo restarts with each trigger, but the undo clock keeps an earlier start so that the
    // rotation derived from it does not jump back.
    m_manageEchoStart = now;
    if (!m_manageUndoStartedAt) {
        m_manageUndoStartedAt = now;
    }
}

void ShelfEffectsEngine::beginPlusEnter(double now)
{
    if (!m_plusEnterStart) {
        m_plusEnterStart = now;
    }
}

void ShelfEffectsEngine::setUndoShown(bool shown, double now)
{
    if (shown) {
        if (!m_manageUndoStartedAt) {
            m_manageUndoStartedAt = now;
        }
    } else {
        m_manageUndoStartedAt.reset();
        m_manageEchoStart.reset();
    }
}

void ShelfEffectsEngine::fillLayer(EffectsFrame& frame, const EffectsInputs& in, double drag,
                                   std::optional<double> land, std::optional<double> echo, double undoElapsed,
                                   bool undoActive) const
{
    EffectsLayerValues& layer = frame.layer;
    layer.dark = in.darkAppearance;
    layer.plusCenter = in.pasteCenter;
    // The default width of 26 gives 12; widths below 21 fall to the floor of 9.5.
    layer.plusBaseRadius = std::max(in.pasteWidth / 2 - 1, 9.5);
    layer.plusDrag = drag;
    layer.plusPhase = m_plusPhase;
    layer.plusLandElapsed = land;
    layer.manageCenter = in.manageCenter;
    layer.manageBaseRadius = std::max(in.manageWidth / 2 - 1, 9.5);
    layer.manageUndoActive = undoActive;
    layer.manageUndoElapsed = undoElapsed;
    layer.manageEchoElapsed = echo;
    frame.layerHidden = in.collapsed || (drag <= 0.01 && !land && !echo && !undoActive);
}

// Unlike step(), this takes both scales from the inputs and passes on landing and echo ages
// without checking that they have ended.
EffectsFrame ShelfEffectsEngine::current(double now, const EffectsInputs& in) const
{
    EffectsFrame frame;
    const bool undoActive = !in.collapsed && in.undoActive();
    const double u = m_manageUndoStartedAt ? std::max(now - *m_manageUndoStartedAt, 0.0) : 0.0;
    frame.manageUndoRotation = 1.85 * u;
    // Swings between 0.86 and 1, one swell about every 1.12 s (pi / 2.8).
    frame.manageUndoBreath = undoActive ? 0.86 + 0.14 * std::abs(std::sin(2.8 * u)) : 0;
    frame.redisplayManage = undoActive;
    frame.manageScale = in.manageScale;
    frame.manageEchoActive = m_manageEchoStart.has_value();
    const double drag = std::max(m_plusDropHoverBlend, in.acceptingDrop ? 0.42 : 0.0);
    std::optional<double> land;
    if (m_plusLandStart) {
        land = std::max(now - *m_plusLandStart, 0.0);
    }
    std::optional<double> echo;
    if (m_manageEchoStart) {
        echo = std::max(now - *m_manageEchoStart, 0.0);
    }
    fillLayer(frame, in, drag, land, echo, u, undoActive);
    frame.layer.plusScale = in.pasteScale;
    frame.layer.manageScale = in.manageScale;
    return frame;
}

ShelfEffectsEngine::StepResult ShelfEffectsEngine::step(double now, const EffectsInputs& in, EffectsFrame& frame)
{
    // Both early returns leave frame untouched, so it still holds whatever the caller passed in.
    if (in.highlightUndo && in.undoExpired) {
        return StepResult::undoExpired;
    }
    if (in.collapsed) {
        // Forgetting the last step time keeps the collapsed period out of the next step's delta.
        stopFrames();
        return StepResult::collapsed;
    }
    const double raw = m_lastStepTime ? now - *m_lastStepTime : 0.0;
    const double dt = std::max(raw, 1.0 / 120);
    // The capped delta drives the phase and the jiggle damping, so a stall cannot make them leap:
    // after 0.2 s, dt is 0.2 but dtc is 0.05 and the phase moves only 0.0225. The blends can take
    // the full dt because they cannot pass their targets.
    const double dtc = std::min(dt, 0.05);
    m_lastStepTime = now;
    const bool rm = in.reducedMotion;

    // Drop hover: eases toward its target, faster up than down.
    const double target = in.dropTargeted ? 1.0 : in.acceptingDrop ? 0.42 : 0.0;
    double b = m_plusDropHoverBlend;
    const double rate = target > b ? 10.5 : 7.5;
    // Exponential easing gives the same result however the time is split into frames. From 0
    // towards 1, a step of 1/60 s covers 1 - exp(-0.175), about 0.16.
    b += (target - b) * (1 - std::exp(-rate * dt));
    // The decay alone would never arrive, so its tail is cut to an exact zero.
    if (b < 0.004 && target == 0) {
        b = 0;
    }
    m_plusDropHoverBlend = b;
    const double hover = std::max(b, in.acceptingDrop ? 0.42 : 0.0);

    double enterBump = 0;
    bool entering = false;
    if (m_plusEnterStart) {
        const double e = now - *m_plusEnterStart;
        if (e >= kEnterDuration) {
            m_plusEnterStart.reset();
        } else {
            // A start still in the future counts as entering, but adds no bump yet.
            entering = true;
            if (e >= 0) {
                const double p = e / kEnterDuration;
                enterBump = 0.12 * std::sin(M_PI * p) * (1 - 0.35 * p);
            }
        }
    }

    bool landing = false;
    double landE = 0, landBump = 0, flash = 0, rim = 0, landTint = 0;
    if (m_plusLandStart) {
        const double e = now - *m_plusLandStart;
        if (e >= kLandDuration) {
            m_plusLandStart.reset();
        } else if (e >= 0) {
            landing = true;
            landE = e;
            // The landing's parts fade over their own windows within the 0.72 s. At e = 0.26 the
            // bump is 0.14 * 0.775, about 0.11; the flash ends at 0.38, the rim at 0.55 and the
            // tint at 0.62.
            if (e < 0.52) {
                const double q = e / 0.52;
                landBump = 0.14 * std::sin(M_PI * q) * (1 - 0.45 * q);
            }
            if (e < 0.38) {
                flash = std::pow(1 - e / 0.38, 2) * (in.darkAppearance ? 0.34 : 0.24);
            }
            if (e < 0.55) {
                rim = std::pow(1 - e / 0.55, 2) * 0.92;
            }
            landTint = std::max(1 - e / 0.62, 0.0);
        }
    }

    if (hover > 0.002) {
        // During a landing without hover the phase is held rather than zeroed, and returns to 0
        // only once both are over.
        m_plusPhase += 0.45 * dtc;
    } else if (!landing) {
        m_plusPhase = 0;
    }
    double scale = 1;
    if (hover > 0.02) {
        scale = 1 + hover * (0.065 + 0.024 * std::sin(1.35 * m_plusPhase)) + enterBump + landBump;
        if (entering) {
            // The start is certain to be set here, since entering is true only if it was not
            // cleared above. The max keeps the cubic ease-out from turning back a blend that is
            // already further along.
            if (now >= *m_plusEnterStart) {
                const double c = std::min((now - *m_plusEnterStart) / 0.36, 1.0);
                m_plusRotateBlend = std::max(m_plusRotateBlend, 1 - std::pow(1 - c, 3));
            }
        } else {
            m_plusRotateBlend = std::min(m_plusRotateBlend + dt / 0.36, 1.0);
        }
    } else {
        scale = 1 + enterBump + landBump;
        m_plusRotateBlend = std::max(m_plusRotateBlend - dt / 0.28, 0.0);
        if (m_plusRotateBlend < 0.003) {
            m_plusRotateBlend = 0;
        }
    }
    // Reduced motion flattens only the reported scale and rotation; the state underneath advances
    // as usual.
    if (rm) {
        scale = 1;
    }
    const double tint = std::max(hover, landTint);
    frame.plusBackingBlend = tint;
    frame.plusTintBlend = tint;
    frame.plusRotateBlend = rm ? 0 : m_plusRotateBlend;
    frame.plusLandFlashAlpha = flash;
    frame.plusLandRimAlpha = rim;
    frame.pasteScale = scale;
    frame.redisplayPaste = tint > 0.001 || landing || scale != 1;

    const bool undoActive = in.undoActive();
    bool echoing = false;
    double echoE = 0, echoScale = 1;
    if (m_manageEchoStart) {
        const double e = now - *m_manageEchoStart;
        if (e >= kEchoDuration) {
            m_manageEchoStart.reset();
        } else if (e >= 0) {
            echoing = true;
            echoE = e;
            if (e < 0.55 && !rm) {
                const double p = e / 0.55;
                echoScale = 1 + 0.14 * std::sin(M_PI * p) * (1 - 0.45 * p);
            }
        }
    }
    const double u = m_manageUndoStartedAt ? std::max(now - *m_manageUndoStartedAt, 0.0) : 0.0;
    frame.manageUndoRotation = 1.85 * u;
    frame.manageUndoBreath = undoActive ? 0.86 + 0.14 * std::abs(std::sin(2.8 * u)) : 0;
    frame.redisplayManage = echoing || undoActive;
    frame.manageScale = echoScale;
    frame.manageEchoActive = m_manageEchoStart.has_value();
    // Only ages within their durations reach the layer from here.
    fillLayer(frame, in, hover, landing ? std::optional(landE) : std::nullopt,
              echoing ? std::optional(echoE) : std::nullopt, u, undoActive);
    frame.layer.plusScale = scale;
    frame.layer.manageScale = echoScale;

    frame.jiggle.clear();
    if (in.selectMode && !in.cards.isEmpty() && !rm) {
        if (!m_jiggleStartedAt) {
            m_jiggleStartedAt = now;
        }
        const double t = std::max(now - *m_jiggleStartedAt, 0.0);
        const double r = std::min(t / 0.22, 1.0);
        // Smoothstep over the first 0.22 s: halfway, at 0.11 s, the jiggle has half its strength.
        const double s = r * r * (3 - 2 * r);
        const double k = std::min(14 * dtc, 1.0);
        for (qsizetype i = 0; i < in.cards.size(); ++i) {
            const EffectsInputs::Card& card = in.cards[i];
            // One entry per card, images or not, keeps the indices in line with in.cards. The
            // eased hoverDamp is not stored here, so the caller has to hand it back in the next
            // inputs for the easing to go on.
            EffectsFrame::Jiggle jiggle{0, 0, card.hoverDamp};
            if (card.isImage) {
                jiggle.hoverDamp += ((card.hot ? 0.28 : 1.0) - jiggle.hoverDamp) * k;
                const double d = jiggle.hoverDamp;
                // Neighbouring cards fall out of step: (7 * i) % 5 runs 0, 2, 4, 1, 3, spreading
                // the frequency from 9.8 to 11.72, and the sign of the tilt alternates.
                const double f = 9.8 + 0.48 * double((7 * i) % 5);
                const double phi = 1.91 * double(i);
                const double degrees = (i % 2 == 0 ? 1.1 : -1.1) * s * d * std::sin(f * t + phi);
                jiggle.angle = degrees * M_PI / 180;
                jiggle.bobY = 0.22 * s * d * std::cos(0.5 * f * t + phi);
            }
            frame.jiggle.append(jiggle);
        }
    }

    if (!active(now, in)) {
        reset();
        frame = current(now, in);
        // current() copied the last effect scales from the inputs, so the final frame has to set
        // the buttons back to 1 itself.
        frame.pasteScale = 1;
        frame.manageScale = 1;
        frame.manageEchoActive = false;
        frame.jiggle.clear();
        for (const EffectsInputs::Card& card : in.cards) {
            frame.jiggle.append({0, 0, card.hoverDamp});
        }
        return StepResult::finished;
    }
    return StepResult::frame;
}

} // namespace vq::shelf
