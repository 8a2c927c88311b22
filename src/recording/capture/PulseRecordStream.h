#pragma once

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
    // Seconds between the capture of the next frame read() hands out and `at` (negative when it is
    // still to be played), from timing the server reports on this call. None without it.
    struct Latency {
        double seconds = 0;
        std::chrono::steady_clock::time_point at;
    };
    std::optional<Latency> latency();
    // Waits until the next frame read() hands out was heard at least `ago` seconds before (a
    // monitor's first sound after connecting lies as far ahead as its sink mixes), at most until
    // the deadline; false then or once stop is set. Throws PlatformError.
    bool waitUntilHeard(double ago, std::chrono::steady_clock::time_point deadline, const std::atomic<bool>& stop);

private:
    void iterate();
    void check(bool ok, const char* what);

    pa_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    pa_stream* m_stream = nullptr;
    std::vector<uint8_t> m_pending; // taken from the stream, not yet handed out
};

} // namespace vq::recording
