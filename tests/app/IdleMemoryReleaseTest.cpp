#include "app/IdleMemoryRelease.h"
#include "platform/FakeClock.h"
#include "platform/Services.h"

#include <gtest/gtest.h>

namespace vq::app {
namespace {

struct IdleMemoryReleaseTest : ::testing::Test {
    std::shared_ptr<platform::FakeClock> clock = std::make_shared<platform::FakeClock>();
    platform::ScopedService<platform::Clock> clockGuard{clock};
    bool busy = false;
    int releases = 0;
    IdleMemoryRelease idle{[this] { return busy; }, [this] { ++releases; }, 30.0};
};

// Each activity pushes the release back; it comes once, a full delay after the last one.
TEST_F(IdleMemoryReleaseTest, ComesOnceAFullDelayAfterTheLastActivity)
{
    idle.restart();
    clock->advance(20.0);
    idle.restart();
    clock->advance(29.0);
    EXPECT_EQ(releases, 0);
    clock->advance(1.0);
    EXPECT_EQ(releases, 1);
    EXPECT_FALSE(idle.isPending());
    clock->advance(120.0);
    EXPECT_EQ(releases, 1);
}

// A capture still running when the delay ends keeps what it uses: the release waits a delay more.
TEST_F(IdleMemoryReleaseTest, WaitsWhileACaptureRuns)
{
    idle.restart();
    busy = true;
    clock->advance(30.0);
    EXPECT_EQ(releases, 0);
    EXPECT_TRUE(idle.isPending());
    busy = false;
    clock->advance(30.0);
    EXPECT_EQ(releases, 1);
}

TEST_F(IdleMemoryReleaseTest, NothingRunsAfterItIsGone)
{
    auto early = std::make_unique<IdleMemoryRelease>([] { return false; }, [this] { ++releases; }, 5.0);
    early->restart();
    early.reset();
    clock->advance(10.0);
    EXPECT_EQ(releases, 0);
}

} // namespace
} // namespace vq::app
