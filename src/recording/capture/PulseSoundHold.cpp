#include "recording/capture/PulseSoundHold.h"

#include "recording/RecordingLog.h"
#include "recording/capture/PulseRecordStream.h"

#include <atomic>
#include <thread>
#include <vector>

namespace vq::recording {

namespace {

constexpr int kFragmentFrames = 960; // 20 ms, as the segments' streams ask for
// The monitor counts as caught up once it hands out sound at most this far ahead of its playing.
constexpr double kCaughtUp = 0.1;

} // namespace

struct PulseSoundHold::State {
    std::atomic<bool> stop{false};
    std::atomic<bool> connected{false};
};

PulseSoundHold::PulseSoundHold() : m_state(std::make_shared<State>())
{
    m_thread = std::thread([state = m_state] {
        try {
            PulseRecordStream stream("@DEFAULT_MONITOR@", "Screen recording (kept ready)", kFragmentFrames);
            state->connected = true;
            std::vector<int16_t> buffer(kFragmentFrames * 2);
            bool ready = false;
            while (stream.read(buffer.data(), kFragmentFrames, state->stop)) {
                if (ready) {
                    continue;
                }
                const auto latency = stream.latency();
                if (latency && latency->seconds >= -kCaughtUp) {
                    ready = true;
                    qCInfo(lcRecording) << "system sound ready: latency" << latency->seconds * 1000 << "ms";
                }
            }
        } catch (const platform::PlatformError& error) {
            qCInfo(lcRecording).noquote() << "system sound not held ready:" << error.description();
        }
    });
}

PulseSoundHold::~PulseSoundHold()
{
    m_state->stop = true;
    // Once connected the thread sees the stop within one main-loop wait (50 ms); a sound server
    // still being connected to may take seconds, and nobody waits for that.
    if (m_state->connected) {
        m_thread.join();
    } else {
        m_thread.detach();
    }
}

} // namespace vq::recording
