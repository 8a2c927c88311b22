/*
 * Checks how feedback events turn into sounds and haptics under throttling, preferences, silent
 * holds and a limit on players. The fixture puts fakes behind the platform services, so a test
 * moves the clock by hand, calls play() and then reads what the fake sound device and the fake
 * haptics recorded. Time stands still unless a test advances it, so calls without an advance
 * between them happen at the same instant. Calls from other threads take effect only once the main
 * thread processes its events.
 */
#include "foundation/AppFeedback.h"
#include "platform/FakeClock.h"
#include "platform/FakeHaptics.h"
#include "platform/FakeSoundOutput.h"
#include "platform/Preferences.h"
#include "platform/Services.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <thread>

namespace {

using vq::foundation::FeedbackEvent;
using vq::platform::HapticPattern;
using E = FeedbackEvent;

// A fresh AppFeedback on fake time, memory preferences, a fake sound device and fake haptics.
class AppFeedback : public ::testing::Test {
protected:
    // The events whose sound started, recognised by their rendered data.
    QList<E> soundsPlayed() const
    {
        QList<E> events;
        for (const auto& player : sound->players()) {
            for (E e : vq::foundation::allFeedbackEvents) {
                if (player->wav() == vq::foundation::AcousticBank::render(vq::foundation::AcousticBank::recipe(e))) {
                    events.append(e);
                }
            }
        }
        return events;
    }

    // Plays each event after its delay (seconds since the previous step).
    void playSequence(std::initializer_list<std::pair<double, E>> steps)
    {
        // The delay passes before its event, so the first one counts from wherever the clock
        // already stands.
        for (const auto& [delay, event] : steps) {
            clock->advance(delay);
            feedback.play(event);
        }
    }

    std::shared_ptr<vq::platform::FakeClock> clock = std::make_shared<vq::platform::FakeClock>();
    std::shared_ptr<vq::platform::MemoryPreferences> preferences = std::make_shared<vq::platform::MemoryPreferences>();
    std::shared_ptr<vq::platform::FakeSoundOutput> sound = std::make_shared<vq::platform::FakeSoundOutput>();
    std::shared_ptr<vq::platform::FakeHaptics> haptics = std::make_shared<vq::platform::FakeHaptics>();
    // The order of these members matters: the fakes are built first, then the guards that register
    // them, then the feedback object. Destruction runs backwards, so the feedback object is gone
    // before its services are withdrawn.
    vq::platform::ScopedService<vq::platform::Clock> clockGuard{clock};
    vq::platform::ScopedService<vq::platform::Preferences> preferencesGuard{preferences};
    vq::platform::ScopedService<vq::platform::SoundOutput> soundGuard{sound};
    vq::platform::ScopedService<vq::platform::Haptics> hapticsGuard{haptics};
    vq::foundation::AppFeedback feedback;
};

TEST_F(AppFeedback, RepeatsAreThrottledPerEventAndAFailureMutesTheRest)
{
    // The delays lie on both sides of each limit. In the adjust case the calls come at 0, 0.03,
    // 0.06, 0.09 and 0.12 s and those at 0, 0.06 and 0.12 sound: a dropped call does not restart
    // the interval, or only the first would be heard. Tap gives way to a recent save but not to
    // toggleOn.
    const struct {
        const char* what;
        std::initializer_list<std::pair<double, E>> steps;
        QList<E> played;
    } cases[] = {
        {"capture 0.1 s after capture", {{0, E::capture}, {0.1, E::capture}}, {E::capture}},
        {"capture 0.13 s after capture", {{0, E::capture}, {0.13, E::capture}}, {E::capture, E::capture}},
        {"adjust every 0.03 s",
         {{0, E::adjust}, {0.03, E::adjust}, {0.03, E::adjust}, {0.03, E::adjust}, {0.03, E::adjust}},
         {E::adjust, E::adjust, E::adjust}},
        {"different events do not throttle each other",
         {{0, E::copy}, {0.01, E::save}, {0.01, E::toggleOn}},
         {E::copy, E::save, E::toggleOn}},
        {"copy 0.05 s after failure, then failure",
         {{0, E::failure}, {0.05, E::copy}, {0.05, E::failure}},
         {E::failure}},
        {"failure again after its own interval",
         {{0, E::failure}, {0.13, E::failure}, {0.13, E::copy}},
         {E::failure, E::failure, E::copy}},
        {"tap 0.08 s after save", {{0, E::save}, {0.08, E::tap}}, {E::save}},
        {"tap 0.11 s after save", {{0, E::save}, {0.11, E::tap}}, {E::save, E::tap}},
        {"tap right after a light event", {{0, E::toggleOn}, {0, E::tap}}, {E::toggleOn, E::tap}},
    };
    for (const auto& c : cases) {
        // A fresh sound device and feedback per case; the clock moves on.
        sound = std::make_shared<vq::platform::FakeSoundOutput>();
        // Covers the fixture's guard for this case only. The member is replaced as well because
        // soundsPlayed() reads it, and the guard has to exist before the new AppFeedback.
        vq::platform::ScopedService<vq::platform::SoundOutput> caseSound(sound);
        vq::foundation::AppFeedback fresh;
        for (const auto& [delay, event] : c.steps) {
            clock->advance(delay);
            fresh.play(event);
        }
        EXPECT_EQ(soundsPlayed(), c.played) << c.what;
        // Dropped requests count too: the adjust case makes 5 requests and 3 sounds.
        EXPECT_EQ(fresh.playRequestCount(), c.steps.size()) << c.what;
        clock->advance(1);
    }
}

TEST_F(AppFeedback, SwitchesGateSoundAndHapticsButNotTheThrottle)
{
    // With sound off, discard must still give its haptic.
    preferences->setValue("vorQuell.soundEnabled", false);
    feedback.play(E::discard);
    EXPECT_TRUE(sound->players().isEmpty());
    EXPECT_EQ(haptics->performed(), QList<HapticPattern>{HapticPattern::levelChange});
    clock->advance(0.2);
    feedback.play(E::tap); // no sound allowed, and tap has no haptic
    EXPECT_TRUE(sound->players().isEmpty());
    EXPECT_EQ(haptics->performed().size(), 1);

    preferences->setValue("vorQuell.hapticsEnabled", false);
    clock->advance(0.2);
    // Neither heard nor felt, yet it must start the throttle interval for capture.
    feedback.play(E::capture);
    // Switched back on, the capture 0.05 s later is still throttled by the silent one.
    preferences->setValue("vorQuell.soundEnabled", true);
    preferences->setValue("vorQuell.hapticsEnabled", true);
    clock->advance(0.05);
    feedback.play(E::capture);
    EXPECT_TRUE(sound->players().isEmpty());
    EXPECT_EQ(haptics->performed().size(), 1);
    // Discard, tap and both captures, whether or not they had an effect.
    EXPECT_EQ(feedback.playRequestCount(), 4u);
}

TEST_F(AppFeedback, ASilentHoldMutesSoundsUntilTheLastRelease)
{
    // While the system's sound is recorded, the program's own sounds would end up in the recording.
    feedback.play(E::capture);
    ASSERT_EQ(sound->players().size(), 1);
    feedback.holdSoundsSilent();
    EXPECT_TRUE(sound->players()[0]->wasStopped()) << "a sound still playing stops";
    feedback.holdSoundsSilent();
    // A full second rules out the throttle as the reason for the silence that follows.
    clock->advance(1);
    feedback.play(E::recordStart);
    // Holds are counted: one of two is still open here, so toggleOn stays silent and the device
    // keeps its single player.
    feedback.releaseSilentHold();
    clock->advance(1);
    feedback.play(E::toggleOn);
    EXPECT_EQ(sound->players().size(), 1);
    EXPECT_FALSE(haptics->performed().isEmpty()) << "haptics still play";
    feedback.releaseSilentHold();
    feedback.releaseSilentHold(); // an extra release changes nothing
    clock->advance(1);
    feedback.play(E::toggleOff);
    EXPECT_EQ(soundsPlayed(), (QList<E>{E::capture, E::toggleOff}));
}

TEST_F(AppFeedback, OnlyAStoredBooleanTurnsASwitchOff)
{
    // QVariant::toBool() turns each of these into false, so a check by conversion would switch the
    // feedback off. The stored type has to be bool.
    const QVariant notBooleans[] = {QStringLiteral("false"), QVariant::fromValue<qlonglong>(0), QVariant(0.0),
                                    QByteArray("0")};
    for (const QVariant& value : notBooleans) {
        preferences->setValue("vorQuell.soundEnabled", value);
        preferences->setValue("vorQuell.hapticsEnabled", value);
        EXPECT_TRUE(feedback.soundEnabled()) << value.typeName();
        EXPECT_TRUE(feedback.hapticsEnabled()) << value.typeName();
    }
    // A missing value counts as on.
    preferences->remove("vorQuell.soundEnabled");
    EXPECT_TRUE(feedback.soundEnabled());
    preferences->setValue("vorQuell.soundEnabled", false);
    EXPECT_FALSE(feedback.soundEnabled());
}

TEST_F(AppFeedback, AtMostFourSoundsPlayTogether)
{
    // Five different events at the same instant do not throttle each other, so the fifth sound
    // reaches the limit and the oldest one, capture, is stopped to make room.
    playSequence({{0, E::capture}, {0, E::copy}, {0, E::save}, {0, E::discard}, {0, E::undo}});
    ASSERT_EQ(sound->players().size(), 5);
    EXPECT_TRUE(sound->players()[0]->wasStopped());
    EXPECT_EQ(sound->playingCount(), 4);
    EXPECT_EQ(feedback.activePlayerCount(), 4);
    // Player 1 is copy and player 4 is undo; the volume goes with the event.
    EXPECT_FLOAT_EQ(sound->players()[1]->volume(), 0.26f);
    EXPECT_FLOAT_EQ(sound->players()[4]->volume(), 0.23f);

    // Finished players are let go without being stopped.
    sound->finishAll();
    clock->advance(0.2);
    feedback.play(E::redo);
    // Only redo is left; the finished players no longer take up places.
    EXPECT_EQ(feedback.activePlayerCount(), 1);
    EXPECT_FALSE(sound->players()[1]->wasStopped());

    feedback.stopAllSounds();
    EXPECT_EQ(sound->playingCount(), 0);
    EXPECT_EQ(feedback.activePlayerCount(), 0);
}

TEST_F(AppFeedback, AnUnplayableSoundStillLeavesTheHaptic)
{
    sound->setRefuseData(true);
    // The haptic must not depend on a started player, and a refused sound must not occupy one of
    // the four places.
    feedback.play(E::save);
    EXPECT_EQ(feedback.activePlayerCount(), 0);
    EXPECT_EQ(haptics->performed(), QList<HapticPattern>{HapticPattern::levelChange});
}

TEST_F(AppFeedback, ReleasingResourcesForgetsThrottleTimesAndRenderedSounds)
{
    playSequence({{0, E::copy}, {0, E::adjust}});
    sound->players()[0]->finish();
    EXPECT_EQ(feedback.acousticBank().cachedCount(), 2);
    // The clock has not moved since the first copy, so the second one can sound only if its
    // throttle time was forgotten. The cache is emptied, but a sound still playing keeps its
    // player.
    feedback.releaseResources();
    EXPECT_EQ(feedback.acousticBank().cachedCount(), 0);
    EXPECT_EQ(feedback.activePlayerCount(), 1); // adjust is still sounding
    feedback.play(E::copy); // not throttled by the copy from before
    EXPECT_EQ(soundsPlayed(), (QList<E>{E::copy, E::adjust, E::copy}));
    EXPECT_EQ(sound->players()[2]->wav(), sound->players()[0]->wav());
}

TEST_F(AppFeedback, CallsFromOtherThreadsAreCountedWhenTheyReachTheMainThread)
{
    std::thread worker([this] { feedback.play(E::commit); });
    // After the join the call is waiting for the main thread, so the zero count below shows that
    // the worker did not run it itself.
    worker.join();
    EXPECT_EQ(feedback.playRequestCount(), 0u);
    EXPECT_TRUE(sound->players().isEmpty());
    // Delivers the waiting call, which is then counted and played on the main thread.
    QCoreApplication::processEvents();
    EXPECT_EQ(feedback.playRequestCount(), 1u);
    EXPECT_EQ(soundsPlayed(), QList<E>{E::commit});
}

TEST_F(AppFeedback, LightHapticTicksComeAtMostEvery40Milliseconds)
{
    const double steps[] = {0, 0.03, 0.02, 0.03, 0.045}; // at 0, 0.03, 0.05, 0.08, 0.125
    for (double step : steps) {
        clock->advance(step);
        feedback.lightHapticTick();
    }
    // The ticks at 0, 0.05 and 0.125 s get through. Time is measured from the last tick performed:
    // if dropped ticks counted as well, the one at 0.05 would come 0.02 s after its predecessor
    // and be lost.
    EXPECT_EQ(haptics->performed(), QList<HapticPattern>(3, HapticPattern::alignment));

    preferences->setValue("vorQuell.hapticsEnabled", false);
    clock->advance(1);
    feedback.lightHapticTick();
    std::thread worker([this] { feedback.lightHapticTick(); });
    worker.join();
    // Without this the worker's tick would still be waiting and the check below would prove
    // nothing about it.
    QCoreApplication::processEvents();
    EXPECT_EQ(haptics->performed().size(), 3);
    EXPECT_TRUE(sound->players().isEmpty());
}

} // namespace
