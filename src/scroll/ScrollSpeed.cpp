#include "scroll/ScrollSpeed.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace vq::scroll {

namespace {
constexpr std::array<SpeedRow, 4> kRows{{
    {0.5, 0.16, 110, 56, 5, 28, 420, 220},
    {1.0, 0.25, 180, 76, 5, 22, 290, 190},
    {2.0, 0.36, 260, 110, 4, 18, 190, 150},
    {4.0, 0.45, 350, 150, 4, 14, 115, 120},
}};
} // namespace

const SpeedRow& speedRow(int index)
{
    return kRows[std::size_t(std::clamp(index, 0, 3))];
}

double stepPoints(int index, double height)
{
    const SpeedRow& row = speedRow(index);
    double step = height * row.share;
    if (step > row.cap) {
        step = row.cap;
    }
    if (step < row.floor) {
        step = row.floor;
    }
    // The floor must not scroll a short region past itself: the next frame has to overlap the
    // last one, or a region of 120 points could never be joined at the fast speeds.
    return std::min(step, height * kLargestShare);
}

double reducedStep(double step, int misses)
{
    return misses >= 1 ? std::max(step * 0.55, 44.0) : step;
}

int tickPoints(int index, double step)
{
    return std::max(10, int(std::lround(step / speedRow(index).ticks)));
}

int singleEventPoints(double reduced)
{
    const double rounded = std::round(reduced);
    return int(std::clamp(rounded, 18.0, double(INT_MAX)));
}

} // namespace vq::scroll
