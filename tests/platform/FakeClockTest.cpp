/*
 * Queues work on a hand-driven clock, then advances it and checks which callbacks ran, in what
 * order and at what time.
 */
#include "platform/FakeClock.h"

#include <gtest/gtest.h>

#include <vector>

using vq::platform::FakeClock;

TEST(FakeClock, RunsWorkInDueOrderAtItsDueTime)
{
    FakeClock clock(10.0);
    std::vector<std::pair<int, double>> ran;
    clock.after(0.5, [&] { ran.push_back({1, clock.uptime()}); });
    clock.after(0.2, [&] { ran.push_back({2, clock.uptime()}); });
    clock.after(0.2, [&] { ran.push_back({3, clock.uptime()}); });
    const auto cancelled = clock.after(0.3, [&] { ran.push_back({4, clock.uptime()}); });
    clock.cancel(cancelled);
    clock.advance(0.4);
    // Task 1 is due at 10.5, past the 10.4 reached here, so it waits; the two that ran saw 10.2,
    // not the end of the advance.
    EXPECT_EQ(ran, (std::vector<std::pair<int, double>>{{2, 10.2}, {3, 10.2}}));
    EXPECT_DOUBLE_EQ(clock.uptime(), 10.4);
    clock.advance(1.0);
    ASSERT_EQ(ran.size(), 3u);
    EXPECT_EQ(ran.back().first, 1);
    EXPECT_EQ(clock.pendingCount(), 0);
}

TEST(FakeClock, RepeatingWorkCanCancelItselfAndChainedWorkRunsWithinTheSameAdvance)
{
    FakeClock clock(0.0);
    int ticks = 0;
    FakeClock::TaskId id = 0;
    // The callback captures id by reference, because every() returns it only after the lambda is
    // made.
    id = clock.every(0.04, [&] {
        if (++ticks == 3) {
            clock.cancel(id);
        }
    });
    bool chained = false;
    // Falls due at 0.1 and then 0.15.
    clock.after(0.1, [&] { clock.after(0.05, [&] { chained = true; }); });
    clock.advance(1.0);
    EXPECT_EQ(ticks, 3);
    EXPECT_TRUE(chained);
    EXPECT_EQ(clock.pendingCount(), 0);
}
