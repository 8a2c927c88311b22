#include "foundation/png/CoreSpread.h"
#include "foundation/png/ParallelFor.h"

#include <QThreadPool>

#include <gtest/gtest.h>

#include <sched.h>

#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace {

using vq::foundation::png::CoreSpread;
using vq::foundation::png::parallelFor;

int allowedCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    sched_getaffinity(0, sizeof set, &set);
    return CPU_COUNT(&set);
}

// A run with a thread for every core holds each thread that joins to a core no other holds, and
// its end gives every thread back the cores it had; a run with fewer threads is left alone.
TEST(CoreSpread, HoldsEachThreadToACoreOfItsOwnForTheRun)
{
    const int cores = allowedCores();
    if (cores < 2) {
        GTEST_SKIP() << "needs two cores";
    }
    QThreadPool pool;
    pool.setMaxThreadCount(cores);
    std::mutex mutex;
    std::map<std::thread::id, std::set<int>> held; // the cores each thread was held to
    bool single = true;
    {
        CoreSpread spread(cores);
        ASSERT_TRUE(spread.spreads());
        parallelFor(
            cores * 8,
            [&](int) {
                spread.join();
                cpu_set_t set;
                CPU_ZERO(&set);
                sched_getaffinity(0, sizeof set, &set);
                std::lock_guard lock(mutex);
                single = single && CPU_COUNT(&set) == 1;
                for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
                    if (CPU_ISSET(cpu, &set)) {
                        held[std::this_thread::get_id()].insert(cpu);
                    }
                }
            },
            &pool);
        EXPECT_TRUE(single);
        std::set<int> taken;
        for (const auto& [thread, its] : held) {
            EXPECT_EQ(its.size(), 1u) << "a thread moved between cores";
            taken.insert(its.begin(), its.end());
        }
        EXPECT_EQ(taken.size(), held.size()) << "two threads shared a core";
    }
    // Afterwards every thread of the pool (and this one) may run anywhere again.
    std::set<int> counts;
    parallelFor(
        cores * 8,
        [&](int) {
            cpu_set_t set;
            CPU_ZERO(&set);
            sched_getaffinity(0, sizeof set, &set);
            std::lock_guard lock(mutex);
            counts.insert(CPU_COUNT(&set));
        },
        &pool);
    EXPECT_EQ(counts, std::set<int>{cores});
    EXPECT_FALSE(CoreSpread(cores - 1).spreads());
}

} // namespace
