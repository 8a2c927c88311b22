#pragma once

#include "recording/capture/TimingRefresh.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

struct pa_context;
struct pa_mainloop;
struct pa_stream;

namespace vq::recording {

// One PulseAudio recording of 48 kHz signed 16-bit stereo on a main loop of its own, read from one
// thread. Unlike the simple API it tells the stream's latency with its sign: a sink's monitor
// hands out sound before the sink plays it (as far ahead as the sink has mixed), and that sound
// belongs where it is heard, not where it was read.
class PulseRecordStream {
public:
    // device: a source name or "@DEFAULT_MONITOR@"; none: the default source. Never starts a sound
    // server. Throws PlatformError.
    PulseRecordStream(const char* device, const char* streamName, int fragmentFrames);
    ~PulseRecordStream();
    PulseRecordStream(const PulseRecordStream&) = delete;
    PulseRecordStream& operator=(const PulseRecordStream&) = delete;

    // Fills frames stereo frames; false once stop is set. A gap the server reports comes as silence.
    // Throws PlatformError.
    bool read(int16_t* out, int frames, const std::atomic<bool>& stop);
    // Takes what the server has sent so far, without waiting, and throws it away, with what read()
    // kept back. Throws PlatformError.
    void discardArrived();
    // Seconds between the capture of the next frame read() hands out and `at` (negative when it is
    // still to be played), from timing the server reports on this call. None without it.
    struct Latency {
        double seconds = 0;
        std::chrono::steady_clock::time_point at;
    };
    std::optional<Latency> latency();
    // The same for a chunk just read, from the server's fresh timing only where the latency may
    // have moved (TimingRefresh), else dated from its last answer.
    std::optional<Latency> chunkLatency();
    // Waits until the next frame read() hands out was heard at least `ago` seconds before (a
    // monitor's first sound after connecting lies as far ahead as its sink mixes), at most until
    // the deadline; false then or once stop is set. Throws PlatformError.
    bool waitUntilHeard(double ago, std::chrono::steady_clock::time_point deadline, const std::atomic<bool>& stop);

private:
    // One turn of the main loop, waiting at most timeoutMicroseconds for the server.
    void iterate(int timeoutMicroseconds = 50000);
    std::optional<Latency> measure(bool fresh);
    void check(bool ok, const char* what);

    pa_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    pa_stream* m_stream = nullptr;
    std::vector<uint8_t> m_pending; // taken from the stream, not yet handed out
    TimingRefresh m_refresh;
    bool m_waited = false; // the last read slept until sound came
    std::optional<std::chrono::steady_clock::time_point> m_lastChunkAt;
};

} // namespace vq::recording
