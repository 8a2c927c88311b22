#include "platform/FakeClock.h"
#include "platform/FrameTicker.h"
#include "platform/Services.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

using namespace vq::platform;

namespace {

struct FrameTickerSteps : ::testing::Test {
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    ScopedService<Clock> guard{clock};
    FrameTicker ticker;

    // Seconds since t0, to the millisecond (the grid the steps must sit on).
    static double ms(double t, double t0) { return std::round((t - t0) * 1000) / 1000; }
};

} // namespace

// A 20 and a 15 a second animation: each keeps its own even cadence, and the steps that fall on
// the same instant (every 0.2 s) share one wake-up, 30 a second in all instead of 35.
TEST_F(FrameTickerSteps, StepsOnEachGridAndSharesTheInstantsTheyMeet)
{
    const double t0 = clock->uptime();
    std::vector<double> fast, slow;
    std::set<double> wakeUps;
    auto a = ticker.subscribe(1.0 / 20, [&] {
        fast.push_back(ms(clock->uptime(), t0));
        wakeUps.insert(fast.back());
    });
    auto b = ticker.subscribe(1.0 / 15, [&] {
        slow.push_back(ms(clock->uptime(), t0));
        wakeUps.insert(slow.back());
    });
    clock->advance(1.0005);
    ASSERT_EQ(fast.size(), 20u);
    ASSERT_EQ(slow.size(), 15u);
    for (size_t i = 0; i < fast.size(); ++i)
        EXPECT_NEAR(fast[i], (i + 1) / 20.0, 1e-9) << i;
    for (size_t i = 0; i < slow.size(); ++i)
        EXPECT_NEAR(slow[i], std::round((i + 1) / 15.0 * 1000) / 1000, 1e-9) << i;
    EXPECT_EQ(wakeUps.size(), 30u);
    EXPECT_EQ(clock->pendingCount(), 1); // one timer for both
}

// One joining a running ticker steps on the ticker's grid, not from the moment it joined; a step
// may end its own subscription or another's; an idle ticker holds no timer and starts a new grid.
TEST_F(FrameTickerSteps, JoinsTheRunningGridAndStopsWhenEmpty)
{
    const double t0 = clock->uptime();
    std::vector<double> late;
    FrameTicker::Subscription first = ticker.subscribe(0.05, [] {});
    clock->advance(0.013);
    FrameTicker::Subscription second;
    second = ticker.subscribe(0.1, [&] {
        late.push_back(ms(clock->uptime(), t0));
        if (late.size() == 2) {
            first.cancel();
            second.cancel();
        }
    });
    clock->advance(1);
    EXPECT_EQ(late, (std::vector<double>{0.1, 0.2}));
    EXPECT_FALSE(first.active());
    EXPECT_FALSE(second.active());
    EXPECT_EQ(ticker.subscriberCount(), 0);
    EXPECT_EQ(clock->pendingCount(), 0);

    const double t1 = clock->uptime();
    std::vector<double> again;
    auto third = ticker.subscribe(0.3, [&] { again.push_back(ms(clock->uptime(), t1)); });
    clock->advance(0.65);
    EXPECT_EQ(again, (std::vector<double>{0.3, 0.6}));
    FrameTicker::Subscription moved = std::move(third);
    EXPECT_FALSE(third.active());
    moved = FrameTicker::Subscription();
    EXPECT_EQ(clock->pendingCount(), 0);
}
