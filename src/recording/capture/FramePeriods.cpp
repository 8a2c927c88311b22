/*
 * Turns the times of a grab into a period number and back.
 */
#include "recording/capture/FramePeriods.h"

#include <algorithm>
#include <cmath>

namespace vq::recording {

int64_t FramePeriods::periodOf(Clock::time_point requested, Clock::time_point answered, int64_t earliest) const
{
    const Clock::time_point read = requested + (answered - requested) / 2;
    const double seconds = std::chrono::duration<double>(read - m_origin).count();
    // At 30 fps a midpoint 0.05 s after the origin gives 1.5, so period 1, or 2 if earliest is 2.
    return std::max(earliest, int64_t(std::floor(seconds * m_fps)));
}

FramePeriods::Clock::time_point FramePeriods::start(int64_t period) const
{
    return m_origin
        + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(double(period) / m_fps));
}

} // namespace vq::recording
