#include "recording/capture/PulseSoundHold.h"

#include "recording/RecordingLog.h"
#include "recording/capture/PulseRecordStream.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace vq::recording {

namespace {

constexpr int kFragmentFrames = 960; // 20 ms, as the segments' streams ask for
// The monitor counts as caught up once it hands out sound at most this far ahead of its playing.
constexpr double kCaughtUp = 0.1;
// How often the hold takes what arrived once the monitor has caught up. What it asks of the server
// (a short latency) stays the same however seldom it reads, and waking for every fragment, 50 times
// a second all through a recording, cost about an eighth of what encoding both sound tracks does.
constexpr std::chrono::milliseconds kIdleReads{200};

} // namespace

struct PulseSoundHold::State {
    std::atomic<bool> stop{false};
    std::atomic<bool> connected{false};
    std::mutex mutex;
    std::condition_variable stopped;
};

PulseSoundHold::PulseSoundHold() : m_state(std::make_shared<State>())
{
    m_thread = std::thread([state = m_state] {
        try {
            PulseRecordStream stream("@DEFAULT_MONITOR@", "Screen recording (kept ready)", kFragmentFrames);
            state->connected = true;
            std::vector<int16_t> buffer(kFragmentFrames * 2);
            bool ready = false;
            while (!ready && stream.read(buffer.data(), kFragmentFrames, state->stop)) {
                const auto latency = stream.latency();
                if (latency && latency->seconds >= -kCaughtUp) {
                    ready = true;
                    qCInfo(lcRecording) << "system sound ready: latency" << latency->seconds * 1000 << "ms";
                }
            }
            std::unique_lock lock(state->mutex);
            while (!state->stop) {
                lock.unlock();
                stream.discardArrived();
                lock.lock();
                state->stopped.wait_for(lock, kIdleReads, [&state] { return state->stop.load(); });
            }
        } catch (const platform::PlatformError& error) {
            qCInfo(lcRecording).noquote() << "system sound not held ready:" << error.description();
        }
    });
}

PulseSoundHold::~PulseSoundHold()
{
    {
        std::lock_guard lock(m_state->mutex);
        m_state->stop = true;
    }
    m_state->stopped.notify_all();
    // Once connected the thread sees the stop within one main-loop wait (50 ms); a sound server
    // still being connected to may take seconds, and nobody waits for that.
    if (m_state->connected) {
        m_thread.join();
    } else {
        m_thread.detach();
    }
}

} // namespace vq::recording
