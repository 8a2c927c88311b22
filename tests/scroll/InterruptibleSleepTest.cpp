#include "platform/FakeClock.h"
#include "scroll/InterruptibleSleep.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using vq::scroll::InterruptibleSleep;

// 110 ms without a request: slices of 25, 25, 25, 25 and 10 ms, a look at each and one at the
// end; a request during the first slice ends the wait after it; 0 ms only looks.
TEST(InterruptibleSleep, WaitsInSlicesAndEndsAfterTheSliceOfARequest)
{
    auto clock = std::make_shared<vq::platform::FakeClock>();
    bool requested = false;
    int looks = 0;
    InterruptibleSleep sleep(
        clock, [&] { return requested; }, [&] { ++looks; });
    struct Case {
        int ms;
        double requestAt;
        int looks;
        double endsAt;
        bool interrupted;
    };
    for (const Case& c : {Case{110, -1, 6, 0.110, false}, Case{110, 0.010, 2, 0.025, true}, Case{0, -1, 1, 0, false}}) {
        requested = false;
        looks = 0;
        std::optional<bool> result;
        const double start = clock->uptime();
        double endedAt = -1;
        sleep.start(c.ms, [&](bool interrupted) {
            result = interrupted;
            endedAt = clock->uptime() - start;
        });
        for (int step = 0; step < 40 && !result; ++step) {
            if (c.requestAt >= 0 && clock->uptime() - start >= c.requestAt) {
                requested = true;
            }
            clock->advance(0.005);
        }
        ASSERT_TRUE(result) << c.ms;
        EXPECT_EQ(*result, c.interrupted) << c.ms;
        EXPECT_EQ(looks, c.looks) << c.ms;
        EXPECT_NEAR(endedAt, c.endsAt, 1e-9) << c.ms;
    }
}

} // namespace
