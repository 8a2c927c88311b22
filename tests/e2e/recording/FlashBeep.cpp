// A picture and a sound that change together, for measuring how well a recording keeps them in
// step: every second the root window brightens from black to white over 100 ms (24-bit visual),
// and a 1 kHz beep sounds in the default sink from that very moment. The beep is written into a
// short playback buffer and the flash waits for the time the sound server says the beep's first
// sample is played, from the server's own timing asked for afresh.
// A starved helper lets that buffer run dry, and the server then waits for a full buffer before it
// plays on: a beep written then is heard later than foretold. Once the beep plays, the helper asks
// again and tells how far from its flash it was heard, or why it could not tell.
// A level tells when it was sent, not when it was on the screen: a helper starved of the processor
// leaves one level up for tens of milliseconds. Each paint is therefore logged with when it was
// sent and when the X server had done it, so that a reader knows how long a level may have stood.
//   vq-flash-beep COUNT [PAINT_LOG]   prints "flash N at SECONDS" for each, "beep N heard +MS ms
//                                     from its flash" or "beep N untimed: WHY", then "done";
//                                     PAINT_LOG gets "FLASH LEVEL SENT_MS DONE_MS" per paint, from
//                                     the flash's start. The stream's underflows go to stderr.
#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>
#include <pulse/timeval.h>
#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

using Clock = std::chrono::steady_clock;

namespace {

constexpr int kRate = 48000;
constexpr int kChunk = 240; // 5 ms
constexpr std::chrono::milliseconds kRamp{100};
constexpr int kBytesPerFrame = 4;

// On the monotonic clock, which a recording's timing log also uses.
double seconds(Clock::time_point time)
{
    return std::chrono::duration<double>(time.time_since_epoch()).count();
}

std::chrono::nanoseconds playTime(int64_t bytes)
{
    return std::chrono::nanoseconds(bytes * 1'000'000'000 / (kRate * kBytesPerFrame));
}

// Returns once the server has painted.
void paintRoot(xcb_connection_t* connection, xcb_window_t root, uint32_t pixel)
{
    xcb_change_window_attributes(connection, root, XCB_CW_BACK_PIXEL, &pixel);
    xcb_clear_area(connection, 0, root, 0, 0, 0, 0);
    free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr)); // the server has painted
}

// Signed 16-bit stereo played into the default sink, on a main loop thread of its own.
class Player {
public:
    Player()
    {
        m_loop = pa_threaded_mainloop_new();
        m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), "vq-flash-beep");
        pa_context_set_state_callback(m_context, &Player::signal, this);
        if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0
            || pa_threaded_mainloop_start(m_loop) < 0) {
            throw std::runtime_error(pa_strerror(pa_context_errno(m_context)));
        }
        Lock lock(m_loop);
        for (pa_context_state_t state; (state = pa_context_get_state(m_context)) != PA_CONTEXT_READY;) {
            check(PA_CONTEXT_IS_GOOD(state));
            pa_threaded_mainloop_wait(m_loop);
        }
        const pa_sample_spec format{PA_SAMPLE_S16LE, kRate, 2};
        m_stream = pa_stream_new(m_context, "beeps", &format, nullptr);
        check(m_stream != nullptr);
        pa_stream_set_state_callback(m_stream, &Player::signal, this);
        pa_stream_set_write_callback(
            m_stream, [](pa_stream*, size_t, void* self) { static_cast<Player*>(self)->wake(); }, this);
        pa_stream_set_underflow_callback(
            m_stream,
            [](pa_stream*, void* self) {
                auto* player = static_cast<Player*>(self);
                ++player->m_underflows;
                std::fprintf(stderr, "underflow %d at %.4f s\n", player->m_underflows, seconds(Clock::now()));
            },
            this);
        pa_buffer_attr attributes{};
        attributes.maxlength = static_cast<uint32_t>(-1);
        attributes.tlength = kChunk * 4 * 4; // 20 ms queued
        attributes.prebuf = static_cast<uint32_t>(-1);
        attributes.minreq = static_cast<uint32_t>(-1);
        const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_ADJUST_LATENCY
                                                          | PA_STREAM_AUTO_TIMING_UPDATE);
        check(pa_stream_connect_playback(m_stream, nullptr, &attributes, flags, nullptr, nullptr) >= 0);
        for (pa_stream_state_t state; (state = pa_stream_get_state(m_stream)) != PA_STREAM_READY;) {
            check(PA_STREAM_IS_GOOD(state));
            pa_threaded_mainloop_wait(m_loop);
        }
    }
    ~Player()
    {
        pa_threaded_mainloop_stop(m_loop);
        if (m_stream) {
            pa_stream_disconnect(m_stream);
            pa_stream_unref(m_stream);
        }
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
        pa_threaded_mainloop_free(m_loop);
    }

    // Waits for room in the playback buffer.
    void write(const std::vector<int16_t>& samples)
    {
        Lock lock(m_loop);
        const size_t bytes = samples.size() * sizeof(int16_t);
        for (size_t room; (room = pa_stream_writable_size(m_stream)) < bytes;) {
            check(room != size_t(-1));
            pa_threaded_mainloop_wait(m_loop);
        }
        check(pa_stream_write(m_stream, samples.data(), bytes, nullptr, 0, PA_SEEK_RELATIVE) >= 0);
        m_written += int64_t(bytes);
    }

    // The server's own report of the stream's timing, asked for afresh. Not pa_stream_get_latency:
    // its interpolation keeps running while the stream waits for a full buffer after running dry,
    // and then reports the next sample as due that much too early.
    struct Reading {
        Clock::time_point at; // when the server took it
        std::chrono::nanoseconds sinkLatency; // from a sample's handing to the sink to its playing
        int64_t taken = 0; // bytes handed to the sink by then
        int64_t written = 0; // bytes written so far, all of them with the server by then
        bool playing = false; // false while the server waits for a full buffer after running dry
        int64_t restarted = 0; // where the server last began to play after running dry
        int underflows = 0;
        // When a byte handed to the sink since `restarted`, or still queued, is played, if the
        // server plays on.
        Clock::time_point playsAt(int64_t byte) const { return at + sinkLatency + playTime(byte - taken); }
    };
    Reading reading()
    {
        Lock lock(m_loop);
        for (;;) {
            wait(pa_stream_update_timing_info(m_stream, &Player::done, this));
            const pa_timing_info* info = pa_stream_get_timing_info(m_stream);
            check(info != nullptr);
            const auto before = Clock::now();
            const auto age = std::chrono::microseconds(pa_timeval_age(&info->timestamp));
            const auto after = Clock::now();
            // A reading the thread was held off in the middle of is taken again.
            if (after - before < std::chrono::milliseconds(1)) {
                return Reading{
                    after - age,        std::chrono::microseconds(info->sink_usec), info->read_index, m_written,
                    info->playing != 0, info->read_index - info->since_underrun,    m_underflows};
            }
        }
    }

    void drain()
    {
        Lock lock(m_loop);
        wait(pa_stream_drain(m_stream, &Player::done, this));
    }

private:
    struct Lock {
        explicit Lock(pa_threaded_mainloop* loop) : loop(loop) { pa_threaded_mainloop_lock(loop); }
        ~Lock() { pa_threaded_mainloop_unlock(loop); }
        pa_threaded_mainloop* loop;
    };
    static void signal(pa_context*, void* self) { static_cast<Player*>(self)->wake(); }
    static void signal(pa_stream*, void* self) { static_cast<Player*>(self)->wake(); }
    static void done(pa_stream*, int, void* self) { static_cast<Player*>(self)->wake(); }
    void wake() { pa_threaded_mainloop_signal(m_loop, 0); }
    void wait(pa_operation* operation)
    {
        check(operation != nullptr);
        while (pa_operation_get_state(operation) == PA_OPERATION_RUNNING) {
            pa_threaded_mainloop_wait(m_loop);
        }
        pa_operation_unref(operation);
    }
    void check(bool ok)
    {
        if (!ok) {
            throw std::runtime_error(pa_strerror(pa_context_errno(m_context)));
        }
    }

    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    pa_stream* m_stream = nullptr;
    int64_t m_written = 0;
    int m_underflows = 0;
};

void untimed(int beep, const char* why)
{
    std::printf("beep %d untimed: %s\n", beep, why);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    const int count = argc > 1 ? std::atoi(argv[1]) : 4;
    FILE* paintLog = argc > 2 ? std::fopen(argv[2], "w") : nullptr;
    if (argc > 2 && !paintLog) {
        std::perror(argv[2]);
        return 2;
    }
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "no X server\n");
        return 2;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    paintRoot(connection, screen->root, screen->black_pixel);

    std::optional<Player> sound;
    try {
        sound.emplace();
    } catch (const std::runtime_error& error) {
        std::fprintf(stderr, "no sound server: %s\n", error.what());
        return 2;
    }

    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Clock::time_point> flashes; // when each beep is heard
    bool over = false;
    std::thread flasher([&] {
        for (int n = 1;; ++n) {
            Clock::time_point at;
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] { return over || !flashes.empty(); });
                if (flashes.empty()) {
                    return;
                }
                at = flashes.front();
                flashes.pop_front();
            }
            std::this_thread::sleep_until(at);
            const double late = std::chrono::duration<double, std::milli>(Clock::now() - at).count();
            // A ramp from black to white over 100 ms: the brightness of the first frame that shows
            // it tells how long after the beep's start that frame was read.
            auto sinceStart = [at](Clock::time_point time) {
                return std::chrono::duration<double, std::milli>(time - at).count();
            };
            for (auto now = Clock::now(); now < at + kRamp; now = Clock::now()) {
                const auto level = uint32_t(255 * std::chrono::duration<double>(now - at) / kRamp);
                paintRoot(connection, screen->root, (level << 16) | (level << 8) | level);
                if (paintLog) {
                    std::fprintf(paintLog, "%d %u %.3f %.3f\n", n, level, sinceStart(now), sinceStart(Clock::now()));
                }
            }
            const auto whiteSent = Clock::now();
            paintRoot(connection, screen->root, screen->white_pixel);
            if (paintLog) {
                std::fprintf(paintLog, "%d 255 %.3f %.3f\n", n, sinceStart(whiteSent), sinceStart(Clock::now()));
                std::fflush(paintLog);
            }
            std::printf("flash %d at %.4f s late %.1f ms\n", n, seconds(at), late);
            std::fflush(stdout);
            std::this_thread::sleep_until(at + 2 * kRamp);
            paintRoot(connection, screen->root, screen->black_pixel);
        }
    });

    std::vector<int16_t> chunk(kChunk * 2);
    const int chunksPerSecond = kRate / kChunk;
    const int beepChunks = kRate / 10 / kChunk; // 100 ms
    const int64_t total = int64_t(count + 1) * chunksPerSecond;
    int beeps = 0;
    int64_t beepStart = -1; // the beep's first byte, until it is timed
    Clock::time_point predicted;
    for (int64_t c = 0; c < total; ++c) {
        const int64_t inSecond = c % chunksPerSecond;
        const bool beep = c >= chunksPerSecond && inSecond < beepChunks;
        for (int i = 0; i < kChunk; ++i) {
            const double t = double(inSecond * kChunk + i) / kRate;
            const auto v = beep ? int16_t(0.8 * 32767 * std::sin(2 * M_PI * 1000 * t)) : int16_t(0);
            chunk[size_t(2 * i)] = chunk[size_t(2 * i + 1)] = v;
        }
        const bool beepStarts = beep && inSecond == 0;
        // Asked before the beep is written, the time the next sample plays is the beep's start.
        const Player::Reading asked = beepStarts ? sound->reading() : Player::Reading{};
        sound->write(chunk);
        if (beepStarts) {
            predicted = asked.playsAt(asked.written);
            ++beeps;
            std::fprintf(stderr, "beep %d at %.4f s: %.1f ms queued, sink %.1f ms, %s, %d underflows\n", beeps,
                         seconds(predicted),
                         std::chrono::duration<double, std::milli>(playTime(asked.written - asked.taken)).count(),
                         std::chrono::duration<double, std::milli>(asked.sinkLatency).count(),
                         asked.playing ? "playing" : "not playing", asked.underflows);
            std::lock_guard lock(mutex);
            flashes.push_back(predicted);
            changed.notify_all();
            beepStart = asked.written;
        }
        // The prediction holds only if the server kept playing until the beep was with it: run dry
        // before that, it waits for a full buffer again and plays the beep that much later. A
        // reading taken once the server has played on for a while from a moment before the beep
        // tells when the beep was heard.
        if (beepStart >= 0) {
            const Player::Reading now = sound->reading();
            if (now.playing && now.restarted > beepStart) {
                untimed(beeps, "the stream ran dry after the beep began, before the helper saw it played");
                beepStart = -1;
            } else if (now.playing && playTime(now.taken - now.restarted) > now.sinkLatency) {
                std::printf("beep %d heard %+.1f ms from its flash\n", beeps,
                            std::chrono::duration<double, std::milli>(now.playsAt(beepStart) - predicted).count());
                std::fflush(stdout);
                beepStart = -1;
            }
        }
    }
    if (beepStart >= 0) {
        untimed(beeps, "the stream did not play on long enough to time it");
    }
    sound->drain();
    {
        std::lock_guard lock(mutex);
        over = true;
    }
    changed.notify_all();
    flasher.join();
    sound.reset();
    xcb_disconnect(connection);
    if (paintLog) {
        std::fclose(paintLog);
    }
    std::printf("done\n");
    return 0;
}
