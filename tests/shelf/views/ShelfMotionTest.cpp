// The shelf's motions on fake time: the handle's accent, the buttons' pulse, the cord's pluck and
// hanger snaps, and the effects engine, which runs frames only while something moves.
#include "platform/FakeClock.h"
#include "platform/FakeScreens.h"
#include "platform/Services.h"
#include "shelf/store/ReferenceDate.h"
#include "shelf/views/EffectsEngine.h"
#include "shelf/views/EffectsLayer.h"
#include "shelf/views/FilmCard.h"
#include "shelf/views/FilmShelfView.h"
#include "shelf/views/HandleDrawing.h"
#include "shelf/views/ShelfActionButton.h"
#include "shelf/views/ShelfCordView.h"
#include "shelf/views/ShelfHandle.h"
#include "skin/Motion.h"

#include "ShelfPictures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vq::shelf {
namespace {

using test::fakeScreenshot;
using test::filmRecord;

// Moves time by hand and reads the animated values between steps, often ending with a check that
// no timer is left pending. Tests of widgets run in a fixture that installs a fake clock and fake
// screens as services, so advancing the clock drives the widgets' own timers. The two engine tests
// need no fixture: they pass the time and the inputs to step() and read the frame it fills in.
// Widgets are locals of a test or members of a derived fixture, so they are gone before the
// services they run on.
class ShelfMotion : public ::testing::Test {
protected:
    ShelfMotion()
        : m_clock(std::make_shared<platform::FakeClock>()), m_clockGuard(m_clock),
          m_screens(std::make_shared<platform::FakeScreens>()), m_screensGuard(m_screens)
    {
        // The lambda reads the flag at each call, so a test can switch reduced motion on halfway
        // through a motion. It holds this, which is why the destructor has to take it out again.
        skin::setReducedMotionProvider([this] { return m_reduced; });
    }
    ~ShelfMotion() override { skin::setReducedMotionProvider(nullptr); }

    std::shared_ptr<platform::FakeClock> m_clock;
    // Declared after the clock it installs: members are initialised in this order, and the guard
    // needs a clock that already exists. The screens below follow the same rule.
    platform::ScopedService<platform::Clock> m_clockGuard;
    std::shared_ptr<platform::FakeScreens> m_screens;
    platform::ScopedService<platform::Screens> m_screensGuard;
    bool m_reduced = false;
};

TEST_F(ShelfMotion, AccentPulsesRestartAndThenNothingRuns)
{
    ShelfHandle handle;
    handle.pulseAccent();
    EXPECT_DOUBLE_EQ(handle.accentAlpha(), 0.95);
    m_clock->advance(0.3);
    EXPECT_NEAR(handle.accentAlpha(), accentAlphaAt(0.3), 0.05);
    handle.pulseAccent();
    EXPECT_DOUBLE_EQ(handle.accentAlpha(), 0.95) << "a second pulse starts over";
    EXPECT_EQ(m_clock->pendingCount(), 1) << "one timer";
    // This is 0.6 s after the second pulse but 0.9 s after the first. The flash still shows here
    // and is gone at 0.7 s, so its length is counted from the restart.
    m_clock->advance(0.6);
    EXPECT_GT(handle.accentAlpha(), 0);
    m_clock->advance(0.1);
    EXPECT_EQ(handle.accentAlpha(), 0);
    EXPECT_FALSE(handle.accentRunning());
    EXPECT_EQ(handle.swellScale(), 1);
    EXPECT_EQ(m_clock->pendingCount(), 0) << "an idle handle runs no timer";

    handle.pulseAccent();
    m_clock->advance(0.1);
    // Setting the flag does not touch the flash by itself; the next pulseAccent() reads it and
    // clears what is running, timer included.
    m_reduced = true;
    handle.pulseAccent();
    EXPECT_EQ(handle.accentAlpha(), 0) << "reduced motion clears a running flash";
    EXPECT_EQ(handle.swellScale(), 1);
    EXPECT_EQ(m_clock->pendingCount(), 0);
}

TEST_F(ShelfMotion, ButtonPulseEndsOnItsOwnAndNeverShowsUnderReducedMotion)
{
    ShelfActionButton button(QStringLiteral("scroll"), QStringLiteral("t"), QString());
    button.startPulse();
    EXPECT_DOUBLE_EQ(button.pulseAlpha(), 0.95);
    m_clock->advance(0.3);
    EXPECT_GT(button.pulseAlpha(), 0);
    m_clock->advance(0.3);
    EXPECT_EQ(button.pulseAlpha(), 0);
    EXPECT_FALSE(button.pulseRunning());
    m_reduced = true;
    button.startPulse();
    EXPECT_EQ(button.pulseAlpha(), 0);
    EXPECT_EQ(m_clock->pendingCount(), 0);
}

TEST_F(ShelfMotion, CordPluckDecaysAndSnapsShareOnePluck)
{
    ShelfCordView cord;
    cord.resize(600, 150);
    // Plucked at the middle of a 600 wide cord. The displacement shows at once, before the clock
    // has moved.
    cord.pluck(300, 4);
    EXPECT_NEAR(cord.cordYAt(300), 25, 1e-9);
    m_clock->advance(0.2);
    EXPECT_NEAR(cord.currentPluck().displacement, pluckDisplacementAt(4, 0.2), 0.3);
    // Now 0.45 s after the pluck. The displacement must be exactly 0 and not just small, since the
    // cord is then at rest and its timer has to go.
    m_clock->advance(0.25);
    EXPECT_EQ(cord.currentPluck().displacement, 0);
    EXPECT_FALSE(cord.pluckRunning());
    EXPECT_EQ(m_clock->pendingCount(), 0);

    // Three hangers 0.012 s apart: the first snaps alone, the other two reach their moment in
    // the same 1/60 s step and pluck once at the mean of their clips.
    cord.startSnaps({{-100, 45, 0, 1}, {0, 45, 0, -1}, {100, 45, 0, 1}}, false);
    m_clock->advance(0.07);
    // A hanger's first number is its offset from the middle of the cord: 300 - 100 = 200.
    EXPECT_DOUBLE_EQ(cord.currentPluck().x, 200);
    m_clock->advance(0.015);
    // The offsets 0 and 100 average 50, so the shared pluck sits at 300 + 50 = 350. Two separate
    // plucks would have left the cord at 300 or 400.
    EXPECT_DOUBLE_EQ(cord.currentPluck().x, 350);
    EXPECT_NEAR(cord.currentPluck().displacement, -4, 1e-9);
    m_clock->advance(0.6);
    EXPECT_TRUE(cord.activeSnaps().isEmpty());
    EXPECT_FALSE(cord.snapsRunning());
    EXPECT_EQ(m_clock->pendingCount(), 0);

    m_reduced = true;
    cord.startSnaps({{0, 45, 0, 1}}, false);
    EXPECT_TRUE(cord.activeSnaps().isEmpty()) << "no snap under reduced motion";
    cord.pluck(300, 4);
    EXPECT_EQ(cord.currentPluck().displacement, 0);
    ShelfCordView narrow;
    narrow.resize(40, 100);
    // Reduced motion goes off again first, so that only the width can be what refuses this pluck.
    m_reduced = false;
    narrow.pluck(20, 4);
    EXPECT_FALSE(narrow.pluckRunning()) << "40 pt or narrower never plucks";
}

TEST_F(ShelfMotion, CardGesturesRunOnTheClockAndYieldToHoverAndReducedMotion)
{
    FilmCard card(filmRecord(2880, 1800), fakeScreenshot(64, 40, 10), 1);
    card.resize(176, 150);
    card.playPress(true);
    EXPECT_TRUE(card.hasMotion(CardMotion::Key::press));
    m_clock->advance(0.04);
    // The clock stands still between this copy and the comparison below, so any difference would
    // be a jump caused by the second press.
    const QTransform halfway = card.currentTransform();
    card.playPress(false);
    EXPECT_EQ(card.currentTransform(), halfway) << "a second press starts where the first one is";
    m_clock->advance(0.2);
    EXPECT_FALSE(card.hasMotion(CardMotion::Key::press));
    EXPECT_TRUE(card.currentTransform().isIdentity());

    card.playSettleAnimation(true);
    EXPECT_NEAR(card.currentOpacity(), 0.88, 1e-9) << "a returned drag fades back from 0.88";
    // The first 0.2 s ends inside the 0.38 s fade; the second brings it to 0.4 s, just past the
    // end.
    m_clock->advance(0.2);
    EXPECT_TRUE(card.hasMotion(CardMotion::Key::arrival));
    m_clock->advance(0.2);
    EXPECT_FALSE(card.hasMotion(CardMotion::Key::arrival)) << "0.38 s";
    EXPECT_EQ(card.currentOpacity(), 1);

    card.playArrivalSwing();
    const QPointF centre = QRectF(card.rect()).center();
    // y grows downwards, so -3 is above the resting place.
    EXPECT_NEAR(card.currentTransform().map(centre).y() - centre.y(), -3, 1e-9) << "drops in from 3 points higher";
    card.setHot(true, true);
    EXPECT_FALSE(card.hasMotion(CardMotion::Key::arrival)) << "hovering stops the swing";
    card.setHot(false, false);
    // Gives the hover's own change time to finish, so a timer still pending here would be one that
    // the stopped swing left behind.
    m_clock->advance(0.1);
    EXPECT_EQ(m_clock->pendingCount(), 0);

    card.setHoverSuppressed(true);
    card.playArrivalSwing();
    EXPECT_FALSE(card.hasMotion(CardMotion::Key::arrival)) << "no swing on a collapsed shelf";
    // Lifted so that the press below is refused for reduced motion alone.
    card.setHoverSuppressed(false);
    m_reduced = true;
    card.playPress(true);
    EXPECT_FALSE(card.hasMotion(CardMotion::Key::press));
    EXPECT_TRUE(card.currentTransform().isIdentity()) << "no dip under reduced motion";
}

TEST(ShelfEffectsEngine, DropGlowEasesToItsTargetsAndTheFramesEnd)
{
    ShelfEffectsEngine engine;
    EffectsInputs in;
    in.acceptingDrop = true;
    double now = 100;
    engine.start(now, in);
    EffectsFrame frame;
    // start() and this step share the same time, so no time has passed yet; the engine counts a
    // fixed first step instead of zero.
    ASSERT_EQ(engine.step(now, in, frame), ShelfEffectsEngine::StepResult::frame);
    // 10.5 / 120 = 0.0875, and 0.42 * (1 - e^-0.0875) is about 0.035. The blend itself is still
    // that low while the frame already shows 0.42, so the floor applies to what is drawn and not
    // to the eased state.
    EXPECT_NEAR(engine.plusDropHoverBlend(), 0.42 * (1 - std::exp(-10.5 / 120)), 1e-12) << "the first step is 1/120 s";
    EXPECT_DOUBLE_EQ(frame.layer.plusDrag, 0.42) << "shown at least 0.42 while accepting";
    // Steps at 60 frames a second and carries now on from one call to the next. It stops at the
    // first result other than a frame, so the seconds are an upper limit and the finishing step's
    // frame stays readable.
    const auto run = [&](double seconds) {
        ShelfEffectsEngine::StepResult result = ShelfEffectsEngine::StepResult::frame;
        for (double t = 0; t < seconds && result == ShelfEffectsEngine::StepResult::frame; t += 1.0 / 60) {
            now += 1.0 / 60;
            result = engine.step(now, in, frame);
        }
        return result;
    };
    // At 10.5 per second, 1.5 s leaves about 0.42 * e^-15.75 of the distance, under 1e-7 and far
    // inside the tolerance.
    run(1.5);
    EXPECT_NEAR(engine.plusDropHoverBlend(), 0.42, 1e-4);
    in.dropTargeted = true;
    run(1.5);
    EXPECT_NEAR(engine.plusDropHoverBlend(), 1.0, 1e-4);
    EXPECT_GT(frame.pasteScale, 1.04) << "the paste button swells while a drop hovers";
    EXPECT_NEAR(engine.plusRotateBlend(), 1, 1e-9);
    in.dropTargeted = false;
    in.acceptingDrop = false;
    // An exponential fall never reaches 0 by itself. Without the snap the engine would go on
    // asking for frames, and the exact 0 below would fail.
    EXPECT_EQ(run(3), ShelfEffectsEngine::StepResult::finished) << "falls at 7.5/s, snaps to 0 and stops";
    EXPECT_EQ(engine.plusDropHoverBlend(), 0);
    EXPECT_FALSE(engine.lastStepTime());
    EXPECT_TRUE(frame.layerHidden);

    in.reducedMotion = true;
    in.acceptingDrop = true;
    engine.start(now, in);
    engine.step(now, in, frame);
    EXPECT_EQ(frame.pasteScale, 1) << "no swell under reduced motion";
    EXPECT_GT(frame.plusTintBlend, 0.4) << "but the tint still shows";
}

TEST(ShelfEffectsEngine, JiggleRocksImagesOnlyAndEasesWhileHovered)
{
    ShelfEffectsEngine engine;
    EffectsInputs in;
    in.selectMode = true;
    // The third card differs only in its first value, and that alone keeps it still.
    in.cards = {{true, false, 1}, {true, false, 1}, {false, false, 1}};
    double now = 50;
    engine.start(now, in);
    EffectsFrame frame;
    // Only 0.05 s in, the rocking is still ramping up, so the checks below look at signs and not
    // at sizes.
    now += 0.05;
    engine.step(now, in, frame);
    ASSERT_EQ(frame.jiggle.size(), 3);
    EXPECT_GT(frame.jiggle[0].angle, 0) << "even cards turn one way";
    EXPECT_LT(frame.jiggle[1].angle, 0) << "odd cards the other";
    EXPECT_EQ(frame.jiggle[2].angle, 0) << "videos never jiggle";
    EXPECT_EQ(frame.jiggle[2].bobY, 0);
    double largest = 0;
    // Two seconds of frames, keeping the largest angle, because a single frame may catch the card
    // anywhere in its swing. 1.1 degrees is about 0.0192 radians, the unit of the angles.
    for (int i = 0; i < 120; ++i) {
        now += 1.0 / 60;
        engine.step(now, in, frame);
        largest = std::max(largest, std::abs(frame.jiggle[0].angle));
    }
    EXPECT_NEAR(largest, 1.1 * M_PI / 180, 0.002) << "1.1 degrees once ramped in";
    in.cards[0].hot = true;
    for (int i = 0; i < 60; ++i) {
        now += 1.0 / 60;
        engine.step(now, in, frame);
        // The damping travels through the caller: each frame's eased value goes back in as the
        // next step's input, and over one second it settles near 0.28.
        in.cards[0].hoverDamp = frame.jiggle[0].hoverDamp;
    }
    EXPECT_NEAR(frame.jiggle[0].hoverDamp, 0.28, 0.01);
}

class ShelfEffectsView : public ShelfMotion {
protected:
    ShelfEffectsView()
    {
        view.resize(600, 200);
        view.setCards({new FilmCard(filmRecord(2880, 1800), fakeScreenshot(64, 40, 10), 1)});
        view.setCollapsed(false);
        view.layoutShelf();
    }

    // As a member of the derived fixture it is destroyed before the base's clock and screens
    // guards.
    FilmShelfView view;
};

TEST_F(ShelfEffectsView, LandingRunsItsCourseAndStopsTheFrames)
{
    view.setCollapsed(true);
    view.playPlusLanding();
    EXPECT_FALSE(view.effectsRunning()) << "nothing lands on a collapsed shelf";
    view.setCollapsed(false);
    view.playPlusLanding();
    EXPECT_TRUE(view.effectsRunning());
    EXPECT_GT(view.pasteButton()->roundState().plusLandFlashAlpha, 0.2);
    EXPECT_FALSE(view.actionFX()->isHidden());
    m_clock->advance(0.8);
    EXPECT_FALSE(view.effectsRunning());
    EXPECT_EQ(view.pasteButton()->roundState().plusLandFlashAlpha, 0);
    EXPECT_EQ(view.pasteButton()->fxScale(), 1);
    EXPECT_TRUE(view.actionFX()->isHidden());
    EXPECT_EQ(m_clock->pendingCount(), 0) << "an idle shelf runs no timer";
}

TEST_F(ShelfEffectsView, AnExpiredUndoOfferStopsTheFramesEvenWithoutAListener)
{
    // The deadline is a point in time, not a duration. Nothing is connected to undoExpired yet, so
    // the view has to end the offer without help.
    view.setUndoAvailable(true, referenceDateNow() + 1);
    EXPECT_TRUE(view.effectsRunning()) << "the undo ring breathes";
    m_clock->advance(1.1);
    EXPECT_FALSE(view.manageButton()->highlightsUndo()) << "the shelf takes the offer down itself";
    EXPECT_FALSE(view.effectsRunning());
    EXPECT_EQ(m_clock->pendingCount(), 0);

    int expired = 0;
    QObject::connect(&view, &FilmShelfView::undoExpired, [&] {
        ++expired;
        // Withdraws the offer from inside the signal that reports its end; the count of 1 below
        // shows that this does not set off a second report.
        view.setUndoAvailable(false, std::nullopt);
    });
    view.setUndoAvailable(true, referenceDateNow() + 1);
    m_clock->advance(1.1);
    EXPECT_EQ(expired, 1);
    EXPECT_FALSE(view.effectsRunning());

    m_reduced = true;
    // The clock is not advanced after this, so the offer is still open when the frames are
    // checked.
    view.setUndoAvailable(true, referenceDateNow() + 10);
    EXPECT_FALSE(view.effectsRunning()) << "under reduced motion the offer alone runs no frames";
}

TEST_F(ShelfEffectsView, SelectModeJigglesUntilItEnds)
{
    view.updateSelectionStatus(true, 0, ShelfMultiAction::stitchVertical);
    EXPECT_TRUE(view.effectsRunning());
    m_clock->advance(0.3);
    EXPECT_NE(view.cards()[0]->jiggleAngle(), 0);
    // No time passes before the checks below: leaving select mode has to stop the frames and set
    // the card straight at once, without easing out.
    view.updateSelectionStatus(false, 0, ShelfMultiAction::stitchVertical);
    EXPECT_FALSE(view.effectsRunning());
    EXPECT_EQ(view.cards()[0]->jiggleAngle(), 0);
    EXPECT_EQ(view.cards()[0]->jiggleBobY(), 0);
}

} // namespace
} // namespace vq::shelf
