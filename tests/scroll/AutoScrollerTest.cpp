/*
 * Checks the step and tick sizes as plain functions, then runs the scroller against a fake clock,
 * pointer and wheel. A test places the pointer, calls begin() and runs a step; the fake wheel
 * records the events, and their number, location and points show which way of scrolling was
 * chosen. Requests and the island rectangle belong to the fixture and are read live, so a test can
 * change them between steps or during one.
 */
#include "platform/FakeClock.h"
#include "platform/FakePointer.h"
#include "platform/FakeSyntheticScroll.h"
#include "scroll/AutoScroller.h"
#include "scroll/ScrollSpeed.h"

#include <gtest/gtest.h>

namespace {

using vq::scroll::AutoScroller;
using namespace vq::platform;

TEST(ScrollSpeed, StepSizesFollowTheTable)
{
    struct Case {
        int speed;
        double height;
        double step;
        int tick;
    };
    for (const Case& c : {Case{1, 600, 150, 30}, Case{0, 2000, 110, 22}, Case{3, 400, 180, 45}, Case{3, 120, 90, 23},
                          Case{1, 120, 76, 15}}) {
        EXPECT_EQ(vq::scroll::stepPoints(c.speed, c.height), c.step) << c.speed << " " << c.height;
        EXPECT_EQ(vq::scroll::tickPoints(c.speed, c.step), c.tick) << c.speed << " " << c.height;
    }
    // 99 is 0.55 of 180, a factor with no exact binary form, hence the tolerant comparison. Two
    // such cuts would take 60 down to 18.15, yet 44 is expected.
    EXPECT_DOUBLE_EQ(vq::scroll::reducedStep(180, 1), 99);
    EXPECT_EQ(vq::scroll::reducedStep(60, 2), 44);
    EXPECT_EQ(vq::scroll::reducedStep(180, 0), 180);
}

class AutoScrollerTest : public ::testing::Test {
protected:
    // Runs one step to its outcome, giving it at most 100 turns of 5 ms. A step that never reports
    // also comes back as interrupted.
    AutoScroller::Outcome step(int speed, int misses)
    {
        std::optional<AutoScroller::Outcome> outcome;
        scroller.step(speed, misses, [&](AutoScroller::Outcome o) { outcome = o; });
        for (int i = 0; i < 100 && !outcome; ++i) {
            clock->advance(0.005);
        }
        return outcome.value_or(AutoScroller::Outcome::interrupted);
    }

    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::shared_ptr<FakePointer> pointer = std::make_shared<FakePointer>();
    std::shared_ptr<FakeSyntheticScroll> wheel = std::make_shared<FakeSyntheticScroll>();
    ScopedService<Clock> clockGuard{clock};
    ScopedService<Pointer> pointerGuard{pointer};
    ScopedService<SyntheticScroll> wheelGuard{wheel};
    vq::scroll::Requests requests;
    std::optional<QRectF> island;
    // Declared last, so the fakes, requests and island it uses are built before it and destroyed
    // after it.
    AutoScroller scroller{requests, QRectF(100, 100, 800, 600), [this] { return island; }};
};

TEST_F(AutoScrollerTest, UnderThePointerATrainOfTicks)
{
    pointer->moveTo(QPointF(400, 400));
    scroller.begin();
    const double start = clock->uptime();
    EXPECT_EQ(step(1, 0), AutoScroller::Outcome::scrolled);
    // A 600 point region at speed 1 gives a 150 point step in 30 point ticks, hence five events.
    ASSERT_EQ(wheel->wheels.size(), 5);
    for (const auto& w : wheel->wheels) {
        EXPECT_FALSE(w.location);
        EXPECT_EQ(w.points, 30);
    }
    // Five ticks have four gaps of 22 ms, 88 ms in all; the tolerance covers the helper's 5 ms
    // clock turns.
    EXPECT_NEAR(clock->uptime() - start, 4 * 0.022, 0.006);
}

// The edge of the region, the island (or 8 points beside it) and a pending miss take the single
// event at the region's centre; a pointer that just moved there holds it back 30 ms.
TEST_F(AutoScrollerTest, ElsewhereOneEventAtTheCentre)
{
    struct Case {
        QPointF at;
        int misses;
        std::optional<QRectF> island;
        double points;
    };
    // In turn: on the left edge, past the right edge at 900, after one miss (0.55 of 150 is 82.5,
    // sent as 83), and 8 points left of the island.
    const Case cases[] = {
        {{100, 400}, 0, std::nullopt, 150},
        {{950, 400}, 0, std::nullopt, 150},
        {{400, 400}, 1, std::nullopt, 83},
        {{400, 400}, 0, QRectF(408, 380, 200, 40), 150},
    };
    for (const Case& c : cases) {
        wheel->wheels.clear();
        island = c.island;
        pointer->moveTo(c.at);
        // Takes the new position as the starting point; the last step below moves the pointer
        // without this call and gets userBusy.
        scroller.begin();
        EXPECT_EQ(step(1, c.misses), AutoScroller::Outcome::scrolled);
        ASSERT_EQ(wheel->wheels.size(), 1) << c.at.x();
        EXPECT_EQ(wheel->wheels[0].location, QPointF(500, 400));
        EXPECT_EQ(wheel->wheels[0].points, c.points);
    }
    island.reset();
    wheel->wheels.clear();
    pointer->moveTo(QPointF(20, 20)); // moved since the last look
    EXPECT_EQ(step(1, 0), AutoScroller::Outcome::userBusy);
    EXPECT_TRUE(wheel->wheels.isEmpty());
}

TEST_F(AutoScrollerTest, AHeldButtonSkipsTicksAndARequestStopsTheTrain)
{
    pointer->moveTo(QPointF(400, 400));
    scroller.begin();
    pointer->setButtons(true, true);
    EXPECT_EQ(step(1, 0), AutoScroller::Outcome::scrolled);
    EXPECT_TRUE(wheel->wheels.isEmpty());
    pointer->setButtons(false, false);
    // Raises the request from inside the second wheel event, so the third tick must not be sent.
    wheel->onScroll = [this](const FakeSyntheticScroll::Wheel&) { requests.togglePause = wheel->wheels.size() == 2; };
    EXPECT_EQ(step(1, 0), AutoScroller::Outcome::interrupted);
    EXPECT_EQ(wheel->wheels.size(), 2);
}

} // namespace
