#pragma once

#include <chrono>
#include <cstdint>

namespace vq::recording {

// The frame periods of a segment: period N starts N / fps seconds after the origin, the moment the
// first frame is read. A frame is stamped with the period nearest to the moment its pixels were
// read. The X server reads them somewhere between the grab's request and its answer, which on a
// loaded machine lie milliseconds apart: the middle of the two is the estimate that is never off
// by more than half of that.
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
