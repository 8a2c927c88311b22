#pragma once

#include "island/IslandState.h"
#include "platform/FrameTicker.h"

#include <functional>
#include <utility>

namespace vq::island {

class IslandView;

// The island's running animation (the beckon's pulse, the recording's waves, the scrolling
// sweep) at 30 frames a second while the shown state moves (15 for the breathing dot of a silent
// recording or its set-up), at rest otherwise. Its frames come from the shared frame ticker, so
// those that fall with the recording border's steps cost no wake-up of their own. Main thread.
class IslandPulse {
public:
    using AudioLevels = std::function<std::pair<double, double>()>;

    explicit IslandPulse(IslandView& view) : m_view(view) {}

    // The system audio and microphone levels the recording's waves follow.
    void setAudioLevelProvider(AudioLevels provider) { m_audioLevels = std::move(provider); }
    // Runs while state moves (and motion is not reduced), rests otherwise.
    void follow(const IslandState& state);
    bool running() const { return m_frames.active(); }

private:
    void tick(double start);
    void rest();

    IslandView& m_view;
    AudioLevels m_audioLevels;
    platform::FrameTicker::Subscription m_frames;
    double m_start = 0; // when the running animation began (uptime)
    double m_interval = 0; // between its frames
};

} // namespace vq::island
