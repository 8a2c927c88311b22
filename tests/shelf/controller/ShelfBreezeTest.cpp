// The idle sway: the wind curve, when the controller lets the cards sway on the clock, what
// stops it, and that nothing runs once the shelf is hidden.
#include "PointerFixture.h"
#include "ShelfPictures.h"

#include "shelf/controller/ManageMenu.h"
#include "shelf/controller/ShelfBreeze.h"
#include "shelf/controller/ShelfPointerTick.h"
#include "shelf/controller/ShelfPresentation.h"
#include "shelf/controller/ShelfSelection.h"
#include "shelf/controller/ShelfSettings.h"
#include "shelf/views/BreezeWind.h"
#include "shelf/views/FilmCard.h"
#include "shelf/views/FilmShelfView.h"
#include "shelf/views/ShelfCordView.h"
#include "shelf/views/ShelfWindow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

namespace vq::shelf {
namespace {

// One degree in radians; the curve's amplitude is given in degrees, while the angles compared here
// are in radians.
constexpr double kDegree = std::numbers::pi / 180;

// Each card trails its neighbour by 0.42 rad in the main wave, which at 1.85 rad per second is
// about 0.23 s. Card 3 is therefore 1.26 rad behind card 0.
TEST(BreezeWind, RampsInOverHalfASecondWithEachCardBehindItsNeighbour)
{
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(breezeWindAngle(0, i), 0.0) << "still at the start, card " << i;
        EXPECT_EQ(breezeWindAngle(-1, i), 0.0);
    }
    // At 0.55 s the ramp is full: 1.45 degrees times the swell, times the two-harmonic wave.
    const double t = 0.55;
    for (int i : {0, 3}) {
        const double p = 1.85 * t - 0.42 * i;
        const double swell = 0.62 + 0.38 * std::sin(0.52 * t - 0.18 * i);
        const double wave = 0.72 * std::sin(p) + 0.28 * std::sin(1.9 * p + 0.6);
        EXPECT_NEAR(breezeWindAngle(t, i), 1.45 * swell * wave * kDegree, 1e-12) << "card " << i;
    }
    // Half way up the ramp, half the angle.
    EXPECT_NEAR(breezeWindAngle(0.275, 0),
                0.5 * 1.45 * (0.62 + 0.38 * std::sin(0.143))
                    * (0.72 * std::sin(0.50875) + 0.28 * std::sin(1.9 * 0.50875 + 0.6)) * kDegree,
                1e-12);
    // The bound follows from the weights: the swell reaches at most 0.62 + 0.38 = 1 and the wave
    // at most 0.72 + 0.28 = 1, which leaves 1.45 degrees. The lower limit of 1.2 makes sure the
    // sway comes near that bound within 30 s.
    double largest = 0;
    for (double s = 0; s < 30; s += 0.01) {
        largest = std::max(largest, std::abs(breezeWindAngle(s, 2)));
    }
    EXPECT_LE(largest, 1.45 * kDegree);
    EXPECT_GT(largest, 1.2 * kDegree);
}

// A pass keeps 0.68 of the angle until it is under 0.0015 rad, then drops it to exactly zero. The
// limit itself is still scaled: 0.0015 becomes 0.00102, while 0.00149 becomes 0.
TEST(BreezeWind, ABusyCardSettlesToRest)
{
    EXPECT_DOUBLE_EQ(settledWindAngle(0.02), 0.02 * 0.68);
    EXPECT_DOUBLE_EQ(settledWindAngle(-0.0015), -0.0015 * 0.68);
    EXPECT_EQ(settledWindAngle(0.00149), 0.0);
    EXPECT_EQ(settledWindAngle(-0.001), 0.0);
}

TEST(BreezeView, ABusyCardSettlesWhileTheOthersSway)
{
    // The fake clock is not advanced in this test; the wind moves only by the time handed to
    // applyBreeze().
    auto clock = std::make_shared<platform::FakeClock>();
    platform::ScopedService<platform::Clock> clockGuard(clock);
    FilmShelfView view;
    view.resize(600, 214);
    view.setCards({new FilmCard(test::filmRecord(2880, 1800), test::fakeScreenshot(288, 180, 10), 1),
                   new FilmCard(test::filmRecord(1200, 1600), test::fakeScreenshot(120, 160, 200), 2)});
    view.setCollapsed(false);
    view.layoutShelf();
    const auto& cards = view.cards();
    view.applyBreeze(1.0);
    EXPECT_EQ(cards[0]->windAngle(), breezeWindAngle(1.0, 0));
    EXPECT_EQ(cards[1]->windAngle(), breezeWindAngle(1.0, 1));
    const double before = cards[0]->windAngle();
    ASSERT_NE(before, 0.0);

    // A pressed card settles while the others sway on; a hovered one straightens at once.
    cards[0]->setPressedDown(true);
    view.applyBreeze(1.0 + 1.0 / 30);
    EXPECT_DOUBLE_EQ(cards[0]->windAngle(), before * 0.68) << "the pressed card settles";
    EXPECT_EQ(cards[1]->windAngle(), breezeWindAngle(1.0 + 1.0 / 30, 1)) << "the other sways on";
    // At 1.0 s card 0 stands at about 0.0094 rad. Five settling passes bring it to about 0.0014,
    // under the limit, and the sixth gives zero, so these passes are more than enough.
    for (int i = 2; i < 40; ++i) {
        view.applyBreeze(1.0 + i / 30.0);
    }
    EXPECT_EQ(cards[0]->windAngle(), 0.0);
    EXPECT_EQ(view.cord()->windAngles(), (QList<double>{0.0, cards[1]->windAngle()}));
    // Once released, card 0 takes up the sway again in the next pass, while card 1 is now the one
    // held still.
    cards[0]->setPressedDown(false);
    cards[1]->setHot(true, false);
    view.applyBreeze(3.0);
    EXPECT_EQ(cards[1]->windAngle(), 0.0);
    EXPECT_NE(cards[0]->windAngle(), 0.0);

    // A reset leaves the cord with an empty list, whereas a pass with a still card gives it a zero
    // in that card's place.
    view.resetWind();
    EXPECT_EQ(cards[1]->windAngle(), 0.0);
    EXPECT_TRUE(cards[1]->hangTransform().isIdentity());
    EXPECT_TRUE(view.cord()->windAngles().isEmpty());
}

class Breeze : public vq::shelf::test::PointerFixture {
protected:
    // The pointer is placed before a test opens the shelf, because a hovered card hangs straight
    // and would spoil the checks on the angles.
    Breeze() { m_pointer->moveTo({720, 300}); }

    // Three cards on a revealed shelf, the pointer away from it.
    FilmShelfController& revealed()
    {
        storeImages(3);
        open();
        // Set by hand because reduced motion keeps the cards still, and the result must not hang
        // on the system's own setting.
        m_controller->overrideReducedMotion(false);
        // The hold of 60 s is longer than the few seconds a test advances after it, so the shelf
        // does not run out of time by itself.
        m_controller->reveal(60);
        return *m_controller;
    }
    const QList<FilmCard*>& cards() { return m_controller->view().cards(); }
    bool anyAngle()
    {
        for (const FilmCard* card : cards()) {
            if (card->windAngle() != 0) {
                return true;
            }
        }
        return false;
    }
    bool swaying() { return m_controller->breeze().isSwaying(); }
    // From the pass that arms the sway to the one that starts it, on the tick's own schedule.
    double delayToSway()
    {
        // The time until the sway is armed is stepped through but not counted; the returned value
        // runs from there to the start, rounded up to a step of 5 ms. Both loops end after about 2
        // s, so a sway that does not come cannot hang the test.
        double t = 0;
        while (!m_controller->breeze().isArmed() && t < 2) {
            m_clock->advance(0.005);
            t += 0.005;
        }
        EXPECT_TRUE(m_controller->breeze().isArmed());
        double waited = 0;
        while (!swaying() && waited < 2) {
            m_clock->advance(0.005);
            waited += 0.005;
        }
        return waited;
    }
};

TEST_F(Breeze, TheCardsSwayOnceTheShelfIsIdleAndTheCordFollows)
{
    revealed();
    ASSERT_TRUE(m_controller->window().isVisible());
    // 0.1 s is less than the first wait of 0.15 s, whenever the first idle pass came. The further
    // 0.3 s leaves room for that pass and for the tick that starts the sway.
    m_clock->advance(0.1);
    EXPECT_FALSE(swaying()) << "armed, waiting";
    m_clock->advance(0.3);
    ASSERT_TRUE(swaying()) << "0.15 s after the first idle pass, the first time";
    m_clock->advance(1.0);
    ASSERT_TRUE(anyAngle());
    EXPECT_NE(cards()[0]->windAngle(), cards()[2]->windAngle()) << "each card out of phase";
    EXPECT_FALSE(cards()[1]->hangTransform().isIdentity());
    QList<double> angles;
    for (const FilmCard* card : cards()) {
        angles.append(card->windAngle());
    }
    EXPECT_EQ(m_controller->view().cord()->windAngles(), angles);

    // Switching it off stops the sway and straightens every card.
    m_controller->setBreezeEnabled(false);
    EXPECT_FALSE(swaying());
    EXPECT_FALSE(anyAngle());
    EXPECT_TRUE(m_controller->view().cord()->windAngles().isEmpty());
    // Far longer than the first wait of 0.15 s or the later one of 0.25 s, so a sway that could
    // begin again would have done so.
    m_clock->advance(2);
    EXPECT_FALSE(swaying()) << "and it stays off";
}

TEST_F(Breeze, WhatKeepsTheCardsStill)
{
    const std::pair<const char*, std::function<void(FilmShelfController&)>> cases[] = {
        {"the switch off", [](FilmShelfController& c) { c.setBreezeEnabled(false); }},
        {"reduced motion", [](FilmShelfController& c) { c.overrideReducedMotion(true); }},
        {"select mode", [](FilmShelfController& c) { c.selection().enterSelectMode(); }},
        {"the manage menu", [](FilmShelfController& c) { c.manageMenu().openManage(); }},
        {"a pressed card",
         [](FilmShelfController& c) { c.setCardInteraction(c.view().cards()[0]->record().id, true); }},
        {"paused", [](FilmShelfController& c) { c.setPaused(true); }},
    };
    for (const auto& [what, prevent] : cases) {
        SCOPED_TRACE(what);
        revealed();
        // The sway must be running first, so that each case shows one being stopped and not merely
        // one that did not start.
        m_clock->advance(1.0);
        ASSERT_TRUE(swaying());
        prevent(*m_controller);
        // Shorter than the 0.25 s before a later sway, so the still cards seen here come from the
        // stop itself.
        m_clock->advance(0.2);
        EXPECT_FALSE(swaying());
        EXPECT_FALSE(anyAngle()) << "straightened at once";
        m_clock->advance(2.0);
        EXPECT_FALSE(swaying()) << "and no new sway begins";
        m_controller.reset();
        // The preferences outlive the controller. Without removing these two keys, the switch or
        // the pause stored by one case would keep the next shelf from swaying.
        m_preferences.remove(ShelfSettings::breezeEnabled.key);
        m_preferences.remove(ShelfSettings::paused.key);
    }

    // Nothing to sway: an empty shelf never arms.
    writeIndex({});
    open();
    m_controller->overrideReducedMotion(false);
    m_controller->reveal(60);
    m_clock->advance(2.0);
    EXPECT_FALSE(m_controller->breeze().isArmed());
}

TEST_F(Breeze, HiddenTheShelfRunsNothingAndTheNextSwayBeginsSooner)
{
    revealed();
    m_clock->advance(1.0);
    ASSERT_TRUE(swaying());
    // The state is set first and then applied; false asks for no fade, so the window goes at once.
    m_controller->setRevealState(ShelfRevealState::collapsed(false));
    m_controller->presentation().applyPresentation(false);
    m_clock->advance(3.0);
    EXPECT_FALSE(swaying());
    EXPECT_FALSE(m_controller->breeze().isArmed());
    EXPECT_FALSE(anyAngle());
    EXPECT_TRUE(m_controller->breezeNeedsIntroduction());

    // Shown again: the first sway waits 0.15 s from the first idle pass, later ones 0.25 s.
    m_controller->reveal(60);
    m_pointer->move({721, 300}); // what brings the shelf back wakes the tick too
    const double introduced = delayToSway();
    // Stops the sway without hiding the shelf, so the next one counts as a later sway and gets the
    // longer wait.
    m_controller->stopBreeze();
    const double later = delayToSway();
    EXPECT_GE(introduced, 0.15);
    EXPECT_GE(later, 0.25);
    EXPECT_LT(introduced, later);
    // The upper limit is the wait itself, one quiet tick by which the starting pass may come late,
    // and 0.02 s for the 5 ms steps.
    EXPECT_LT(later, 0.25 + ShelfPointerTick::kQuietInterval + 0.02) << "started by the first tick after the wait";
}

} // namespace
} // namespace vq::shelf
