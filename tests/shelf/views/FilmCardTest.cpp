/*
 * Drives a real card through hover, wind, reduced motion and select mode, and reads back its
 * frame, remove button and transform. Each test starts from a fresh card at the same resting
 * frame, with fake screens installed before it is built. Angles are set first and reach the
 * transform through applyHangTransform(), so the tests call the two in that order.
 */
#include "platform/FakeScreens.h"
#include "platform/Services.h"
#include "shelf/views/FilmCard.h"
#include "shelf/views/ShelfActionButton.h"
#include "skin/Motion.h"

#include <gtest/gtest.h>

namespace vq::shelf {
namespace {

class FilmCardState : public ::testing::Test {
protected:
    FilmCardState() : m_guard(std::make_shared<platform::FakeScreens>())
    {
        FilmRecord record;
        record.id = QUuid::createUuid();
        record.width = 2880;
        record.height = 1800;
        card = std::make_unique<FilmCard>(record, QImage(), 1);
        card->setRestingFrame(QRectF(100, 40, 100, 80));
    }
    // The reduced-motion provider is global, so it is cleared here to keep one test's setting from
    // leaking into the next.
    ~FilmCardState() override { skin::setReducedMotionProvider(nullptr); }

    // Declared before the card: members are destroyed in reverse order, so the card goes while the
    // screens are still there.
    platform::ScopedService<platform::Screens> m_guard;
    std::unique_ptr<FilmCard> card;
};

TEST_F(FilmCardState, HoverGrowsTheCardAndShowsItsRemoveButton)
{
    card->setHot(true, true);
    EXPECT_TRUE(card->hot());
    // The card is never shown in these tests, so the button's own hidden flag is checked;
    // isVisible() would also depend on its parents.
    EXPECT_FALSE(card->removeButton()->isHidden());
    // 80 x 1.08 = 86.4, so with the bottom held at 120 the top is 33.6. Widening to whole pixels
    // gives 33 and a height of 87.
    EXPECT_EQ(card->geometry(), QRect(96, 33, 108, 87)) << "1.08x, up from the bottom edge";
    card->setHot(false, true);
    EXPECT_TRUE(card->removeButton()->isHidden());
    EXPECT_EQ(card->geometry(), QRect(100, 40, 100, 80));
}

TEST_F(FilmCardState, SuppressedHoverStillStopsTheWind)
{
    card->setWindAngle(0.2);
    card->applyHangTransform();
    // Shows that the wind really tilted the card, so the zero angle checked later is a change.
    EXPECT_FALSE(card->hangTransform().isIdentity());
    card->setHoverSuppressed(true);
    card->setHot(true, true);
    EXPECT_FALSE(card->hot());
    EXPECT_EQ(card->windAngle(), 0);
}

TEST_F(FilmCardState, ReducedMotionKeepsTheRestingFrame)
{
    skin::setReducedMotionProvider([] { return true; });
    card->setHot(true, true);
    EXPECT_TRUE(card->hot());
    EXPECT_FALSE(card->removeButton()->isHidden());
    EXPECT_EQ(card->geometry(), QRect(100, 40, 100, 80));
}

TEST_F(FilmCardState, SelectModeShowsTheCompactRemoveButtonAndStopsTheJiggle)
{
    card->setSelectMode(true);
    EXPECT_TRUE(card->removeButton()->roundState().compactMinusStyle);
    EXPECT_FALSE(card->removeButton()->isHidden());
    card->setJiggle(0.05, 0, 1.0);
    card->applyHangTransform();
    EXPECT_FALSE(card->hangTransform().isIdentity());
    card->setPressedDown(true);
    // Differs from the angle already applied, so the next apply would alter the transform if the
    // press did not hold it.
    card->setJiggle(0.1, 0, 1.0);
    const QTransform pressed = card->hangTransform();
    card->applyHangTransform();
    EXPECT_EQ(card->hangTransform(), pressed) << "a pressed card keeps its transform";
    // The press is lifted first because it freezes the transform; leaving select mode must then
    // straighten the card.
    card->setPressedDown(false);
    card->setSelectMode(false);
    EXPECT_EQ(card->jiggleAngle(), 0);
    EXPECT_TRUE(card->hangTransform().isIdentity());
    EXPECT_TRUE(card->removeButton()->isHidden());
}

} // namespace
} // namespace vq::shelf
