#pragma once

#include "platform/CaptureStream.h"

#include <memory>
#include <thread>

namespace vq::recording {

// Reads the default sink's monitor, and drops what it reads, while it lives: a stream on the
// monitor that asks for a short latency makes the sound server mix only a fragment ahead of what
// is heard, so the segments' own streams, opened later, get the sound heard from their first frame
// on. The server may already have mixed seconds ahead when the hold connects; that stretch is gone
// for every stream, and "system sound ready" is logged once the monitor has caught up with it.
// Connects and reads on a thread of its own; the caller never waits for the sound server.
class PulseSoundHold final : public platform::SystemSoundHold {
public:
    PulseSoundHold();
    ~PulseSoundHold() override;

private:
    struct State;
    std::shared_ptr<State> m_state;
    std::thread m_thread;
};

} // namespace vq::recording
