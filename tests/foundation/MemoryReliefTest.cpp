/*
 * Checks the delayed release of cached memory. Handlers are registered under a stage, schedule()
 * sets one pending run on a clock, and relieve() runs the handlers at once in stage order. Fake
 * clocks move only when a test advances them, so due times can be checked exactly. The
 * SharedMemoryRelief tests go through the free functions instead and look at the real handlers'
 * effect on skin images, text recogniser and feedback sounds.
 */
#include "foundation/AppFeedback.h"
#include "foundation/MemoryRelief.h"
#include "foundation/SkinImage.h"
#include "platform/FakeClock.h"
#include "platform/FakeHaptics.h"
#include "platform/FakeSoundOutput.h"
#include "platform/FakeTextRecognizer.h"
#include "platform/Preferences.h"
#include "platform/Services.h"

#include <gtest/gtest.h>

namespace {

using vq::foundation::MemoryReliefStage;

// The clock is declared before the relief, which is constructed from it. Every test starts with
// one skinImages handler that notes the time of each run.
class MemoryRelief : public ::testing::Test {
protected:
    std::shared_ptr<vq::platform::FakeClock> clock = std::make_shared<vq::platform::FakeClock>();
    vq::foundation::MemoryRelief relief{clock};
    QList<double> runs; // uptimes of reliefs

    void SetUp() override
    {
        relief.addHandler(MemoryReliefStage::skinImages, [this] { runs.append(clock->uptime()); });
    }
};

TEST_F(MemoryRelief, ABurstOfClosingsLeadsToOneReliefAfterTheLast)
{
    const double start = clock->uptime();
    relief.schedule(1.5); // the editor closes
    clock->advance(0.8);
    relief.schedule(1.5); // the comparison window closes
    // The second call moved the due time from 1.5 to 0.8 + 1.5 = 2.3 after the start. This step
    // ends at 2.29, just before it, and the next one at 2.31.
    clock->advance(1.49);
    EXPECT_TRUE(runs.isEmpty());
    clock->advance(0.02);
    ASSERT_EQ(runs.size(), 1);
    EXPECT_NEAR(runs[0], start + 2.3, 1e-9);
    EXPECT_FALSE(relief.isPending());
    clock->advance(10);
    EXPECT_EQ(runs.size(), 1);
}

TEST_F(MemoryRelief, ALaterShorterScheduleSupersedesTheLaunchRelief)
{
    const double start = clock->uptime();
    relief.schedule(8);
    clock->advance(3);
    relief.schedule(2); // a popup menu closes
    // Goes to 23 s after the start, past both 3 + 2 = 5 and the first due time of 8, so a single
    // run proves that the earlier task was replaced.
    clock->advance(20);
    ASSERT_EQ(runs.size(), 1);
    EXPECT_NEAR(runs[0], start + 5, 1e-9);
}

TEST_F(MemoryRelief, HandlersRunByStageThenByRegistrationAndCanBeRemoved)
{
    QStringList order;
    relief.addHandler(MemoryReliefStage::feedback, [&] { order << "feedback"; });
    relief.addHandler(MemoryReliefStage::motionImages, [&] { order << "motion"; });
    const auto second = relief.addHandler(MemoryReliefStage::motionImages, [&] { order << "motion-2"; });
    // Declared ahead of the call because the handler refers to its own number, which is known only
    // once addHandler() has returned. The lambda captures it by reference and reads it when the
    // relief runs.
    vq::foundation::MemoryRelief::HandlerId selfRemoving = 0;
    selfRemoving = relief.addHandler(MemoryReliefStage::urlCache, [&] {
        order << "url";
        relief.removeHandler(selfRemoving);
    });
    relief.relieve();
    // Feedback was registered first but runs after motion, because the stage decides before the
    // order of registration.
    EXPECT_EQ(order, (QStringList{"motion", "motion-2", "feedback", "url"}));
    EXPECT_EQ(runs.size(), 1); // the skin images, between motion and feedback

    order.clear();
    relief.removeHandler(second);
    relief.relieve();
    // The url handler is gone as well: it removed itself during the first pass, which still ran to
    // its end.
    EXPECT_EQ(order, (QStringList{"motion", "feedback"}));
}

// The clock service is replaced between schedules (tests do, one after another): the pending
// relief is cancelled on the clock it went to, and nothing is left on a clock after the relief goes.
TEST(MemoryReliefOnTheClockService, CancelsOnTheClockTheTaskWentTo)
{
    using vq::platform::Clock;
    using vq::platform::FakeClock;
    using vq::platform::ScopedService;
    const auto first = std::make_shared<FakeClock>();
    const auto second = std::make_shared<FakeClock>();
    int runs = 0;
    {
        vq::foundation::MemoryRelief relief;
        relief.addHandler(MemoryReliefStage::skinImages, [&] { ++runs; });
        {
            ScopedService<Clock> guard(first);
            // The guard ends with this block while the task is still pending on the first clock.
            relief.schedule(1);
        }
        // Declared after the relief and so destroyed before it. When the relief goes, the service
        // is no longer the second clock, yet its task must be cancelled there.
        ScopedService<Clock> guard(second);
        relief.schedule(1);
        EXPECT_EQ(first->pendingCount(), 0);
        second->advance(1.1);
        EXPECT_EQ(runs, 1);

        // Left pending on purpose, so that the end of the scope has something to cancel.
        relief.schedule(1);
    }
    EXPECT_EQ(second->pendingCount(), 0) << "a relief that is gone left its task behind";
    second->advance(2);
    EXPECT_EQ(runs, 1);
}

TEST(SharedMemoryRelief, TrimsTheSkinImagesButKeepsTheStatusLogo)
{
    ASSERT_TRUE(vq::foundation::skinImage("status-logo"));
    // Loads a second image next to the status logo, so there is something for the relief to drop.
    ASSERT_TRUE(vq::foundation::skinImage("logo"));
    vq::foundation::relieveMemory();
    EXPECT_EQ(vq::foundation::cachedSkinImageNames(), QStringList{"status-logo"});
}

TEST(SharedMemoryRelief, ReleasesTheTextRecognizersEngines)
{
    auto recognizer = std::make_shared<vq::platform::FakeTextRecognizer>();
    vq::platform::ScopedService<vq::platform::TextRecognizer> guard(recognizer);
    vq::foundation::relieveMemory();
    EXPECT_EQ(recognizer->releases(), 1);
}

TEST(SharedMemoryRelief, EmptiesTheSharedFeedbackOnTheClockService)
{
    auto clock = std::make_shared<vq::platform::FakeClock>();
    auto sound = std::make_shared<vq::platform::FakeSoundOutput>();
    using vq::platform::ScopedService;
    // The guards must be in place before the first sound is played, so that playing and scheduling
    // use the fakes.
    ScopedService<vq::platform::Clock> clockGuard(clock);
    ScopedService<vq::platform::SoundOutput> soundGuard(sound);
    ScopedService<vq::platform::Preferences> preferencesGuard(std::make_shared<vq::platform::MemoryPreferences>());
    ScopedService<vq::platform::Haptics> hapticsGuard(std::make_shared<vq::platform::FakeHaptics>());

    vq::foundation::AppFeedback& feedback = vq::foundation::AppFeedback::shared();
    feedback.play(vq::foundation::FeedbackEvent::save);
    EXPECT_EQ(feedback.acousticBank().cachedCount(), 1);
    vq::foundation::scheduleMemoryRelief(1.5);
    // Passes the due time of 1.5 s, which runs the relief inside this call.
    clock->advance(1.6);
    EXPECT_EQ(feedback.acousticBank().cachedCount(), 0);
    // Nothing from before the relief throttles the next save.
    feedback.play(vq::foundation::FeedbackEvent::save);
    // One player for each of the two saves.
    EXPECT_EQ(sound->players().size(), 2);
}

} // namespace
