// A picture and a sound that change together, for measuring how well a recording keeps them in
// step: every second the root window brightens from black to white over 100 ms (24-bit visual),
// and a 1 kHz beep sounds in the default sink from that very moment. The beep is written into a
// short playback buffer and the flash waits for the time the sound server says the beep's first
// sample is played, from timing asked for afresh: timing interpolated since an earlier report
// strays by several milliseconds a second.
// A level tells when it was sent, not when it was on the screen: a helper starved of the processor
// leaves one level up for tens of milliseconds. Each paint is therefore logged with when it was
// sent and when the X server had done it, so that a reader knows how long a level may have stood.
//   vq-flash-beep COUNT [PAINT_LOG]   prints "flash N at SECONDS" for each, then "done"; PAINT_LOG
//                                     gets "FLASH LEVEL SENT_MS DONE_MS" per paint, from the flash's start
#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>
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
    }

    // When the next sample written will be played.
    Clock::time_point playsAt()
    {
        Lock lock(m_loop);
        for (;;) {
            wait(pa_stream_update_timing_info(m_stream, &Player::done, this));
            pa_usec_t latency = 0;
            int negative = 0;
            const auto before = Clock::now();
            if (pa_stream_get_latency(m_stream, &latency, &negative) < 0) {
                continue;
            }
            const auto after = Clock::now();
            // A reading the thread was held off in the middle of is taken again.
            if (after - before < std::chrono::milliseconds(1)) {
                return after + (negative ? -1 : 1) * std::chrono::microseconds(latency);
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
};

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
            // On the monotonic clock, which a recording's timing log also uses.
            std::printf("flash %d at %.4f s late %.1f ms\n", n,
                        std::chrono::duration<double>(at.time_since_epoch()).count(), late);
            std::fflush(stdout);
            std::this_thread::sleep_until(at + 2 * kRamp);
            paintRoot(connection, screen->root, screen->black_pixel);
        }
    });

    std::vector<int16_t> chunk(kChunk * 2);
    const int chunksPerSecond = kRate / kChunk;
    const int beepChunks = kRate / 10 / kChunk; // 100 ms
    const int64_t total = int64_t(count + 1) * chunksPerSecond;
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
        const Clock::time_point heard = beepStarts ? sound->playsAt() : Clock::time_point{};
        sound->write(chunk);
        if (beepStarts) {
            std::lock_guard lock(mutex);
            flashes.push_back(heard);
            changed.notify_all();
        }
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
