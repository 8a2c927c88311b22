// A picture and a sound that change together, for measuring how well a recording keeps them in
// step: every second the root window brightens from black to white over 100 ms (24-bit visual),
// and a 1 kHz beep sounds in the default sink from that very moment. The beep is written into a short playback buffer and the
// flash waits for the time the sound server says the beep's first sample is played.
// A level tells when it was sent, not when it was on the screen: a helper starved of the processor
// leaves one level up for tens of milliseconds. Each paint is therefore logged with when it was
// sent and when the X server had done it, so that a reader knows how long a level may have stood.
//   vq-flash-beep COUNT [PAINT_LOG]   prints "flash N at SECONDS" for each, then "done"; PAINT_LOG
//                                     gets "FLASH LEVEL SENT_MS DONE_MS" per paint, from the flash's start
#include <pulse/error.h>
#include <pulse/simple.h>
#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

using Clock = std::chrono::steady_clock;

namespace {

constexpr int kRate = 48000;
constexpr int kChunk = 240;  // 5 ms
constexpr std::chrono::milliseconds kRamp{100};

// Returns once the server has painted.
void paintRoot(xcb_connection_t* connection, xcb_window_t root, uint32_t pixel)
{
    xcb_change_window_attributes(connection, root, XCB_CW_BACK_PIXEL, &pixel);
    xcb_clear_area(connection, 0, root, 0, 0, 0, 0);
    free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));  // the server has painted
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

    const pa_sample_spec format{PA_SAMPLE_S16LE, kRate, 2};
    pa_buffer_attr attributes{};
    attributes.maxlength = static_cast<uint32_t>(-1);
    attributes.tlength = kChunk * 4 * 4;  // 20 ms queued
    attributes.prebuf = static_cast<uint32_t>(-1);
    attributes.minreq = static_cast<uint32_t>(-1);
    int error = 0;
    pa_simple* sound = pa_simple_new(nullptr, "vq-flash-beep", PA_STREAM_PLAYBACK, nullptr, "beeps", &format, nullptr,
                                     &attributes, &error);
    if (!sound) {
        std::fprintf(stderr, "no sound server: %s\n", pa_strerror(error));
        return 2;
    }

    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Clock::time_point> flashes;  // when each beep is heard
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
            auto sinceStart = [at](Clock::time_point time) { return std::chrono::duration<double, std::milli>(time - at).count(); };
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
            std::printf("flash %d at %.4f s late %.1f ms\n", n, std::chrono::duration<double>(at.time_since_epoch()).count(), late);
            std::fflush(stdout);
            std::this_thread::sleep_until(at + 2 * kRamp);
            paintRoot(connection, screen->root, screen->black_pixel);
        }
    });

    std::vector<int16_t> chunk(kChunk * 2);
    const int chunksPerSecond = kRate / kChunk;
    const int beepChunks = kRate / 10 / kChunk;  // 100 ms
    const int64_t total = int64_t(count + 1) * chunksPerSecond;
    for (int64_t c = 0; c < total; ++c) {
        const int64_t inSecond = c % chunksPerSecond;
        const bool beep = c >= chunksPerSecond && inSecond < beepChunks;
        for (int i = 0; i < kChunk; ++i) {
            const double t = double(inSecond * kChunk + i) / kRate;
            const auto v = beep ? int16_t(0.8 * 32767 * std::sin(2 * M_PI * 1000 * t)) : int16_t(0);
            chunk[size_t(2 * i)] = chunk[size_t(2 * i + 1)] = v;
        }
        if (pa_simple_write(sound, chunk.data(), chunk.size() * sizeof(int16_t), &error) < 0) {
            std::fprintf(stderr, "write: %s\n", pa_strerror(error));
            return 1;
        }
        if (beep && inSecond == 0) {
            // The latency covers everything written so far: the beep's first sample is heard one
            // chunk before the last one written.
            const pa_usec_t latency = pa_simple_get_latency(sound, &error);
            const auto heard = Clock::now() + std::chrono::microseconds(latency)
                - std::chrono::microseconds(int64_t(kChunk) * 1000000 / kRate);
            std::lock_guard lock(mutex);
            flashes.push_back(heard);
            changed.notify_all();
        }
    }
    pa_simple_drain(sound, &error);
    {
        std::lock_guard lock(mutex);
        over = true;
    }
    changed.notify_all();
    flasher.join();
    pa_simple_free(sound);
    xcb_disconnect(connection);
    if (paintLog) {
        std::fclose(paintLog);
    }
    std::printf("done\n");
    return 0;
}
