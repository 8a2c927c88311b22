// Times how long an overlay takes to show: presses Ctrl+Alt+S with XTest (or starts a command),
// then reads one root-window pixel until it changes, then presses Escape and waits for the pixel
// to come back. Prints each time, the median and 95th percentile in milliseconds of the presses
// that showed it, and how many presses showed nothing within 10 s. VQ_PRESS_GAP_MS sets a pause
// between one press's dismissal and the next press (none by default).
//   capture_overlay_timer <runs> <x> <y> hotkey | command <program> [args...]
#include "XTestKeys.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

using Display = benchkeys::XTestKeyboard;

constexpr useconds_t kPollMicroseconds = 250;

std::optional<uint32_t> pixel(const Display& d, int x, int y)
{
    auto cookie = xcb_get_image(d.connection, XCB_IMAGE_FORMAT_Z_PIXMAP, d.root, x, y, 1, 1, ~0u);
    xcb_get_image_reply_t* reply = xcb_get_image_reply(d.connection, cookie, nullptr);
    if (!reply) {
        return std::nullopt;
    }
    uint32_t value = 0;
    std::memcpy(&value, xcb_get_image_data(reply), std::min<int>(4, xcb_get_image_data_length(reply)));
    std::free(reply);
    return value & 0xFFFFFF;
}

// Waits until the pixel differs from (changed) or equals (!changed) the baseline; false on time-out.
// Read back to back, the pixel would keep the X server and this process busy on two of the cores
// the measured program shares with them: a read every quarter of a millisecond instead.
bool waitPixel(const Display& d, int x, int y, uint32_t baseline, bool changed, double timeout)
{
    const auto end = Clock::now() + std::chrono::duration<double>(timeout);
    while (Clock::now() < end) {
        const auto value = pixel(d, x, y);
        if (value && ((*value != baseline) == changed)) {
            return true;
        }
        usleep(kPollMicroseconds);
    }
    return false;
}

// Waits for a started command to end; one still running 5 s after its dismissal (a peer whose
// client hangs on its daemon after a press that showed nothing) is ended, so the run goes on.
void reap(pid_t child)
{
    const auto end = Clock::now() + std::chrono::seconds(5);
    while (Clock::now() < end) {
        if (waitpid(child, nullptr, WNOHANG) == child) {
            return;
        }
        usleep(10000);
    }
    std::fprintf(stderr, "the command did not end; stopped\n");
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: capture_overlay_timer <runs> <x> <y> hotkey | command <program> [args...]\n");
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    const int x = std::atoi(argv[2]), y = std::atoi(argv[3]);
    const bool hotkey = std::strcmp(argv[4], "hotkey") == 0;
    Display d;
    if (!d.ok()) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    const char* gapText = std::getenv("VQ_PRESS_GAP_MS");
    const int gapMs = gapText ? std::max(0, std::atoi(gapText)) : 0;
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        const auto baseline = pixel(d, x, y);
        if (!baseline) {
            return 1;
        }
        const auto start = Clock::now();
        pid_t child = 0;
        if (hotkey) {
            d.chord({0xffe3 /* Control_L */, 0xffe9 /* Alt_L */, 's'});
        } else if ((child = fork()) == 0) {
            execvp(argv[5], argv + 5);
            _exit(127);
        }
        const bool shown = waitPixel(d, x, y, *baseline, true, 10.0);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (shown) {
            times.push_back(ms);
            // The press's start on the monotonic clock, to line it up with the program's log.
            const double at = std::chrono::duration<double, std::milli>(start.time_since_epoch()).count();
            std::printf("run %d %.1f ms at %.1f\n", run, ms, at);
        } else {
            std::printf("run %d timed out\n", run);
        }
        std::fflush(stdout);
        // Dismiss, and wait until the screen is back before the next press.
        for (int attempt = 0; attempt < 5; ++attempt) {
            d.chord({0xff1b /* Escape */});
            if (waitPixel(d, x, y, *baseline, false, 2.0)) {
                break;
            }
        }
        if (child > 0) {
            reap(child);
        }
        if (gapMs > 0) {
            usleep(useconds_t(gapMs) * 1000);
        }
    }
    std::sort(times.begin(), times.end());
    // A press that never showed an overlay is not a fast one: it is counted apart, never dropped.
    const int lost = runs - int(times.size());
    if (times.empty()) {
        std::printf("median - p95 - lost %d\n", lost);
        return 1;
    }
    const double median = times[times.size() / 2];
    const double p95 = times[std::min(times.size() - 1, size_t(times.size() * 0.95))];
    std::printf("median %.1f p95 %.1f lost %d\n", median, p95, lost);
    return 0;
}
