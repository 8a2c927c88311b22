/*
 * Exercises small widget helpers (hover tracking, event monitors, a callback that clears itself),
 * fades of a widget's alpha, and the emptying of the icon cache when memory is short. The fade
 * tests share a fixture that registers a fake clock as the clock service, so a fade moves only
 * when a test calls advance(). They read the alpha between steps and then check pendingCount() to
 * see that the finished fade has left no frame scheduled.
 */
#include "skin/AlphaFade.h"
#include "skin/DropShadowEffect.h"
#include "skin/HUDIconCache.h"
#include "skin/Motion.h"
#include "skin/ViewBehaviours.h"

#include "foundation/MemoryRelief.h"
#include "platform/FakeClock.h"
#include "platform/Services.h"

#include <QCoreApplication>
#include <QGraphicsBlurEffect>
#include <QGraphicsOpacityEffect>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>

using namespace vq;
using namespace vq::skin;
using vq::platform::Clock;
using vq::platform::FakeClock;

TEST(ViewBehaviours, TrackingIsInstalledOnceWithTheRequestedEvents)
{
    QWidget view;
    EXPECT_TRUE(installTracking(view, TrackingOption::enteredAndExited | TrackingOption::mouseMoved));
    EXPECT_TRUE(view.testAttribute(Qt::WA_Hover));
    EXPECT_TRUE(view.hasMouseTracking());
    // A second request is refused as a whole, not merged: it leaves out mouseMoved, yet mouse
    // tracking stays on.
    EXPECT_FALSE(installTracking(view, TrackingOption::enteredAndExited));
    EXPECT_TRUE(view.hasMouseTracking()); // the first installation stays

    QWidget hoverOnly;
    installTracking(hoverOnly, TrackingOption::enteredAndExited | TrackingOption::cursorUpdate);
    EXPECT_FALSE(hoverOnly.hasMouseTracking());
}

TEST(ViewBehaviours, MonitorsAreRemovedAsAPairGlobalFirst)
{
    std::vector<std::string> removed;
    // The log is written from the destructor, so its order is the order of destruction. Each
    // temporary passed to make_unique is copied from and then destroyed, which logs its name once
    // before the real removal starts.
    struct Monitor {
        std::vector<std::string>* log;
        std::string name;
        ~Monitor() { log->push_back(name); }
    };
    auto global = std::make_unique<Monitor>(Monitor{&removed, "global"});
    auto local = std::make_unique<Monitor>(Monitor{&removed, "local"});
    removed.clear(); // the temporaries above
    removeEventMonitors(global, local);
    EXPECT_EQ(removed, (std::vector<std::string>{"global", "local"}));
    EXPECT_FALSE(global);
    EXPECT_FALSE(local);
    removeEventMonitors(global, local); // harmless when empty
    EXPECT_EQ(removed.size(), 2u);
}

TEST(ViewBehaviours, LocalMonitorSeesEventsWhileItLives)
{
    QObject receiver;
    int seen = 0;
    auto monitor = std::make_unique<LocalEventMonitor>([&](QObject* target, QEvent* event) {
        // Checking the target and type keeps events sent to other objects out of the count.
        if (target == &receiver && event->type() == QEvent::User) {
            ++seen;
            return true;
        }
        return false;
    });
    QEvent event(QEvent::User);
    QCoreApplication::sendEvent(&receiver, &event);
    EXPECT_EQ(seen, 1);
    monitor.reset();
    QCoreApplication::sendEvent(&receiver, &event);
    EXPECT_EQ(seen, 1);
}

TEST(ViewBehaviours, InvokeCallbackRunsOnlyASetCallbackThatMayClearItself)
{
    std::function<void()> callback;
    invokeCallback(callback); // unset: nothing happens
    int calls = 0;
    // Clearing the callback destroys the stored closure. The increment comes after that and
    // reaches its captured reference through the closure, so it is valid only if invokeCallback
    // runs a copy.
    callback = [&] {
        callback = nullptr; // the running call keeps its own copy
        ++calls;
    };
    invokeCallback(callback);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(callback);
}

class AlphaFadeTest : public ::testing::Test {
protected:
    // The provider outlives a single test, so it is reset here even when a failed assertion ends a
    // test early.
    void TearDown() override { setReducedMotionProvider(nullptr); }
    // Must be declared before the guard, which is initialised from it.
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    platform::ScopedService<Clock> guard{clock};
};

TEST_F(AlphaFadeTest, WindowsAndViewsFadeOnTheClock)
{
    QWidget window;
    auto* view = new QWidget(&window);
    animateAlpha(&window, 0.12, 0.0);
    animateAlpha(view, 0.14, 0.0);
    EXPECT_DOUBLE_EQ(currentAlpha(&window), 1.0);
    // Half of the window's 0.12 seconds and about 43% of the view's 0.14. The wide bounds test
    // that the fade is under way, without fixing its curve.
    clock->advance(0.06);
    EXPECT_GT(currentAlpha(&window), 0.2);
    EXPECT_LT(currentAlpha(&window), 0.8);
    EXPECT_LT(currentAlpha(view), 0.9);
    // The view had no effect of its own, so the fade gave it an opacity effect to carry the alpha.
    ASSERT_TRUE(qobject_cast<QGraphicsOpacityEffect*>(view->graphicsEffect()));
    // Brings the total to 0.16 seconds, past the end of both fades.
    clock->advance(0.1);
    EXPECT_DOUBLE_EQ(currentAlpha(&window), 0.0);
    EXPECT_DOUBLE_EQ(currentAlpha(view), 0.0);
    EXPECT_EQ(clock->pendingCount(), 0); // finished fades leave nothing running

    // A new fade takes over from where the running one is.
    animateAlpha(&window, 0.12, 1.0);
    clock->advance(0.06);
    const double halfway = currentAlpha(&window);
    animateAlpha(&window, 0.12, 0.0);
    // A tiny step shows where the new fade began: starting again from 1.0 would put the alpha
    // above the halfway value.
    clock->advance(0.001);
    EXPECT_LE(currentAlpha(&window), halfway);
    clock->advance(0.2);
    EXPECT_DOUBLE_EQ(currentAlpha(&window), 0.0);
    EXPECT_EQ(clock->pendingCount(), 0);
}

TEST_F(AlphaFadeTest, StillVariantAndVanishedTargets)
{
    setReducedMotionProvider([] { return true; });
    QWidget window;
    animateAlpha(&window, 0.12, 0.0);
    // With reduced motion the target alpha is set within the call, before the clock moves.
    EXPECT_DOUBLE_EQ(currentAlpha(&window), 0.0);
    EXPECT_EQ(clock->pendingCount(), 0);
    // Animation must be back on here, or the next fade would end at once and leave nothing running
    // when its widget is destroyed.
    setReducedMotionProvider(nullptr);

    auto doomed = std::make_unique<QWidget>();
    animateAlpha(doomed.get(), 0.12, 0.0);
    doomed.reset();
    clock->advance(0.2); // no crash; the fade stops by itself
    EXPECT_EQ(clock->pendingCount(), 0);
}

TEST_F(AlphaFadeTest, ShadowsCarryTheFadeAndOtherEffectsAreLeftAlone)
{
    QWidget window;
    auto* shadowed = new QWidget(&window);
    // A widget holds one graphics effect, and setting another deletes the first, so a fade that
    // installed its own would destroy this shadow.
    auto* shadow = new DropShadowEffect(shadowed);
    shadowed->setGraphicsEffect(shadow);
    auto* blurred = new QWidget(&window);
    auto* blur = new QGraphicsBlurEffect(blurred);
    blurred->setGraphicsEffect(blur);

    animateAlpha(shadowed, 0.12, 0.0);
    animateAlpha(blurred, 0.12, 0.0);
    clock->advance(0.06);
    EXPECT_GT(shadow->opacity(), 0.2);
    EXPECT_LT(shadow->opacity(), 0.8);
    clock->advance(0.1);
    EXPECT_EQ(shadowed->graphicsEffect(), shadow); // the same effect, not replaced
    EXPECT_DOUBLE_EQ(currentAlpha(shadowed), 0.0);
    EXPECT_EQ(blurred->graphicsEffect(), blur); // cannot carry an alpha: kept, not faded
    EXPECT_DOUBLE_EQ(currentAlpha(blurred), 1.0);
    EXPECT_EQ(clock->pendingCount(), 0);
}

TEST_F(AlphaFadeTest, AFadeGoesOnOnTheClockThatReplacedItsOwn)
{
    QWidget window;
    animateAlpha(&window, 0.12, 0.0);
    {
        // A clock whose time lies far behind: its first frame counts as one frame.
        auto next = std::make_shared<FakeClock>(10.0);
        platform::ScopedService<Clock> replaced(next);
        // Runs the frame still waiting on the first clock. The fade then schedules its next one on
        // the current service, which leaves the first clock empty.
        clock->advance(1.0 / 60);
        EXPECT_EQ(clock->pendingCount(), 0);
        EXPECT_LT(currentAlpha(&window), 1.0);
        next->advance(0.2);
        EXPECT_DOUBLE_EQ(currentAlpha(&window), 0.0);
        EXPECT_EQ(next->pendingCount(), 0);
    }
    // Back on the first clock, a new fade runs there.
    animateAlpha(&window, 0.12, 1.0);
    clock->advance(0.2);
    EXPECT_DOUBLE_EQ(currentAlpha(&window), 1.0);
}

TEST(HUDIconCache, MemoryReliefEmptiesIt)
{
    // The pixels are never read; the entry only has to exist before relief is requested.
    hudIconCache().insert("arrow", QImage(4, 4, QImage::Format_ARGB32_Premultiplied));
    foundation::relieveMemory();
    EXPECT_TRUE(hudIconCache().isEmpty());
}
