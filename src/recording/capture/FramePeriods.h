#pragma once

#include <chrono>
#include <cstdint>

namespace vq::recording {

// The frame periods of a segment: period N starts N / fps seconds after the origin, the moment the
// first frame is read, and lasts until period N + 1 starts. A frame is stamped with the period in
// which its pixels were read: the capture reads at each period's start, and a read that a loaded
// machine delays by more than half a period still fills its own period rather than leaving it
// empty (a repeated picture) and taking the next. The X server reads the pixels somewhere between
// the grab's request and its answer, which on a loaded machine lie milliseconds apart: the middle
// of the two is the estimate that is never off by more than half of that.
class FramePeriods {
public:
    using Clock = std::chrono::steady_clock;

    FramePeriods(Clock::time_point origin, int framesPerSecond) : m_origin(origin), m_fps(framesPerSecond) {}

    // The period of a picture requested and answered at these times, at least `earliest`.
    int64_t periodOf(Clock::time_point requested, Clock::time_point answered, int64_t earliest) const;
    // When a period starts.
    Clock::time_point start(int64_t period) const;

private:
    Clock::time_point m_origin;
    int m_fps;
};

} // namespace vq::recording
