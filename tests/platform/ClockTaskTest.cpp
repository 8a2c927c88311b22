#include "platform/ClockTask.h"
#include "platform/FakeClock.h"
#include "platform/Services.h"

#include <gtest/gtest.h>

using namespace vq::platform;

// The clock service is replaced while work is pending (tests do this between cases, the program
// at start-up): the work is still cancelled where it went, and nothing touches a clock that is gone.
TEST(ClockTask, CancelsOnTheClockTheWorkWentTo)
{
    auto first = std::make_shared<FakeClock>();
    auto second = std::make_shared<FakeClock>();
    int runs = 0;
    ClockTask task;
    {
        ScopedService<Clock> guard(first);
        task.after(1, [&] { ++runs; });
    }
    ScopedService<Clock> guard(second);
    task.cancel();
    EXPECT_EQ(first->pendingCount(), 0);
    first->advance(2);
    EXPECT_EQ(runs, 0);

    // A new schedule replaces the pending one; destroying the task cancels it.
    {
        ClockTask repeating;
        repeating.every(0.5, [&] { ++runs; });
        repeating.every(0.5, [&] { runs += 10; });
        second->advance(1.1);
        EXPECT_EQ(runs, 20);
    }
    EXPECT_EQ(second->pendingCount(), 0);

    // The clock it went to is gone: cancelling does nothing.
    {
        auto gone = std::make_shared<FakeClock>();
        ScopedService<Clock> replaced(gone);
        task.after(1, [&] { ++runs; });
        gone.reset();
    }
    EXPECT_TRUE(task.isPending());
    task.cancel();
    EXPECT_FALSE(task.isPending());
}
