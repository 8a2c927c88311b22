#include "island/IslandPulse.h"

#include "skin/Motion.h"
#include "island/IslandView.h"
#include "platform/Clock.h"
#include "platform/Services.h"

#include <cmath>
#include <tuple>

namespace vq::island {

void IslandPulse::follow(const IslandState& state)
{
    bool animating = std::holds_alternative<BeckonState>(state);
    if (const auto* s = stateAs<RecordingSetupState>(state)) animating = !s->starting;
    if (const auto* s = stateAs<RecordingState>(state)) animating = !s->saving && !s->paused;
    if (const auto* s = stateAs<ScrollingState>(state)) animating = !s->paused;
    if (animating && !reducedMotion()) {
        if (!m_timer.isPending()) {
            const double start = platform::service<platform::Clock>().uptime();
            m_timer.every(1.0 / 30.0, [this, start] { tick(start); });
        }
        return;
    }
    m_timer.cancel();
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
