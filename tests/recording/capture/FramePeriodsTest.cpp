/*
 * Checks which period of a 60 per second grid a frame is stamped with, given when its pixels were
 * requested and answered. The expected periods follow the middle of those two times, raised to the
 * earliest period allowed.
 */
#include "recording/capture/FramePeriods.h"

#include <gtest/gtest.h>

#include <vector>

using vq::recording::FramePeriods;
using namespace std::chrono_literals;

TEST(FramePeriods, StampsAFrameWithThePeriodItsPixelsWereReadIn)
{
    const FramePeriods::Clock::time_point origin{100s};
    const FramePeriods periods(origin, 60); // a period is 16.67 ms
    struct Case {
        const char* name;
        std::chrono::microseconds requested; // from the origin
        std::chrono::microseconds answered;
        int64_t earliest;
        int64_t period;
    };
    // For 167 ms and 205 ms the middle is 186 ms, and 186 / 16.67 = 11.16 gives period 11. For
    // 166.8 ms and 167 ms the middle lies in period 10, but earliest raises it to 11.
    const std::vector<Case> cases = {
        {"read at its period's start", 166'900us, 167'300us, 10, 10},
        {"a late wake still fills its own period", 173'700us, 174'000us, 10, 10},
        {"a slow answer still fills its own period", 167'000us, 187'000us, 10, 10},
        {"a late wake and a slow answer within the period", 176'000us, 189'000us, 10, 10},
        {"an answer so slow its middle lies in the next period", 167'000us, 205'000us, 10, 11},
        {"a period already stamped is not stamped again", 166'800us, 167'000us, 11, 11},
        {"periods a late thread missed stay empty", 202'000us, 203'000us, 11, 12},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(periods.periodOf(origin + c.requested, origin + c.answered, c.earliest), c.period) << c.name;
    }
    EXPECT_EQ(periods.start(0), origin);
    EXPECT_EQ(periods.start(15), origin + 250ms);
}
