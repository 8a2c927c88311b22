#include "island/IslandPulse.h"

#include "skin/Motion.h"
#include "island/IslandView.h"
#include "platform/Clock.h"
#include "platform/Services.h"

#include <cmath>
#include <tuple>

namespace vq::island {

namespace {

// A recording without sound, and its set-up while both sound chips are off, show only the
// slowly breathing dot (or the start button's glyph, which breathes alike), which half the frames
// draw as smoothly; the level bars and the sweep move quicker.
double frameInterval(const IslandState& state)
{
    if (const auto* s = stateAs<RecordingState>(state)) {
        return !s->systemAudio && !s->microphone ? 1.0 / 15.0 : 1.0 / 30.0;
    }
    if (const auto* s = stateAs<RecordingSetupState>(state)) {
        return !s->systemAudio && !s->microphone ? 1.0 / 15.0 : 1.0 / 30.0;
    }
    return 1.0 / 30.0;
}

} // namespace

void IslandPulse::follow(const IslandState& state)
{
    bool animating = std::holds_alternative<BeckonState>(state);
    if (const auto* s = stateAs<RecordingSetupState>(state))
        animating = !s->starting;
    if (const auto* s = stateAs<RecordingState>(state))
        animating = !s->saving && !s->paused;
    if (const auto* s = stateAs<ScrollingState>(state))
        animating = !s->paused;
    if (animating && !skin::reducedMotion()) {
        const double interval = frameInterval(state);
        if (!m_frames.active() || interval != m_interval) {
            // The phase goes on from where it was: a change of rate does not make the dot jump.
            const double start = m_frames.active() ? m_start : platform::service<platform::Clock>().uptime();
            m_frames.cancel();
            m_start = start;
            m_interval = interval;
            m_frames = platform::FrameTicker::shared().subscribe(interval, [this, start] { tick(start); });
        }
        return;
    }
    m_frames.cancel();
    rest();
}

void IslandPulse::tick(double start)
{
    const double t = platform::service<platform::Clock>().uptime() - start;
    IslandView::Animation a;
    a.pulsePhase = 0.5 + 0.5 * std::sin(1.6 * M_PI * t);
    a.waveTime = t;
    if (m_audioLevels) {
        std::tie(a.systemAudioLevel, a.microphoneLevel) = m_audioLevels();
    }
    a.sweepAngle = std::fmod(t / 4.2 * 360, 360);
    m_view.setAnimation(a);
}

void IslandPulse::rest()
{
    IslandView::Animation a;
    a.pulsePhase = 0.75;
    m_view.setAnimation(a);
}

} // namespace vq::island
