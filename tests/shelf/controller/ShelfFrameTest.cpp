/*
 * Exercises computeShelfPlacement, which returns a frame and window level and also writes the
 * header fusion state into the view it is given, so the tests check both the result and the view.
 * Rectangles are y-up although they are QRectF: top() is the lower edge, and top() + height() is
 * the upper edge on screen. The last test covers the card estimates, which take a panel rectangle
 * and numbers instead of a view.
 */
#include "platform/FakeScreens.h"
#include "platform/Services.h"
#include "shelf/controller/ShelfFrame.h"
#include "shelf/views/FilmCard.h"
#include "shelf/views/FilmShelfView.h"
#include "shelf/views/ShelfHandle.h"

#include <gtest/gtest.h>

namespace vq::shelf {
namespace {

foundation::NotchGeometry plainScreen(const QRectF& frame, const QRectF& visible)
{
    foundation::NotchGeometry screen;
    screen.frame = frame;
    screen.visibleFrame = visible;
    screen.kind = foundation::NotchKind::none;
    return screen;
}

class ShelfFrame : public ::testing::Test {
protected:
    ShelfFrame() : m_guard(std::make_shared<platform::FakeScreens>()) {}
    // Declared before view, so it is constructed first and destroyed after it; keep this order.
    platform::ScopedService<platform::Screens> m_guard;
    FilmShelfView view;
};

TEST_F(ShelfFrame, HangsThreePointsBelowTheWorkAreaAtTheTopCentre)
{
    // y-up: a 25 pt panel at the top leaves the work area up to y = 875.
    const auto placement = computeShelfPlacement(plainScreen({0, 0, 1440, 900}, {0, 0, 1440, 875}), view, 0);
    // The handle may take what is left of the work area after 48 points of margin and 198 points
    // beside it: 1194 here.
    const double handle = view.handle()->preferredWidth(true, 0, 1440 - 48 - 198);
    const double width = std::max(handle + 198, 328.0);
    EXPECT_EQ(placement.level, kShelfLevel);
    EXPECT_EQ(placement.frame, QRectF(std::round(720 - width / 2), 875 - 92 - 3, width, 92));
    EXPECT_EQ(view.fusedHeaderOffset(), 0);

    const auto onSecond = computeShelfPlacement(plainScreen({1440, 100, 1280, 720}, {1440, 100, 1280, 720}), view, 0);
    EXPECT_EQ(onSecond.frame.top() + onSecond.frame.height(), 820 - 3) << "top of the second screen";
    // The left edge is what gets rounded, so the centre can sit a fraction away from 2080.
    EXPECT_EQ(onSecond.frame.center().x(), std::round(2080 - width / 2) + width / 2);
}

TEST_F(ShelfFrame, TopEdgeStaysThreePointsDownWithAFractionalHeight)
{
    FilmRecord record;
    record.id = QUuid::createUuid();
    record.width = 2880;
    record.height = 1800;
    view.setCards({new FilmCard(record, QImage(), 1)});
    ASSERT_EQ(view.preferredHeight(400), 198.5);
    const auto placement = computeShelfPlacement(plainScreen({0, 0, 1920, 1080}, {0, 0, 1920, 1080}), view, 1);
    // The origin must come from the rounded height: 1077 - 199 = 878. Using 198.5 for it would
    // shift the top edge by half a point.
    EXPECT_EQ(placement.frame.height(), 199);
    EXPECT_EQ(placement.frame.top() + placement.frame.height(), 1080 - 3);
}

TEST_F(ShelfFrame, NarrowWorkAreaLeavesFortyEightPoints)
{
    const auto placement = computeShelfPlacement(plainScreen({0, 0, 300, 600}, {0, 0, 300, 600}), view, 0);
    EXPECT_EQ(placement.frame.width(), 252) << "narrower than 328 when it must";
    // The 48 points are split evenly: (300 - 252) / 2 = 24.
    EXPECT_EQ(placement.frame.left(), 24);
}

TEST_F(ShelfFrame, NotchedScreenFusesTheHeaderWithTheNotch)
{
    foundation::NotchGeometry screen = plainScreen({0, 0, 1440, 900}, {0, 0, 1440, 868});
    screen.kind = foundation::NotchKind::notch;
    screen.safeAreaTop = 32;
    screen.notchRect = QRectF(620, 868, 200, 32);
    const auto placement = computeShelfPlacement(screen, view, 0);
    EXPECT_EQ(placement.level, kShelfFusedLevel);
    EXPECT_EQ(view.fusedHeaderOffset(), 35) << "round(900 - (868 - 3))";
    EXPECT_EQ(view.handle()->state().fusedIslandGapWidth, 200);
    EXPECT_EQ(view.fusedIslandPillHeight(), 32);
    EXPECT_EQ(placement.frame.top() + placement.frame.height(), 900) << "the panel's top is the notch's top";
    // The plain height of 92 (40 + 52) grows by the offset of 35, giving 127.
    EXPECT_EQ(placement.frame.height(), 35 + 40 + 52);

    // Back on a plain screen the fusion is undone.
    computeShelfPlacement(plainScreen({0, 0, 1440, 900}, {0, 0, 1440, 875}), view, 0);
    // The same view is reused, so each placement must reset the fusion values and not only set
    // them.
    EXPECT_EQ(view.fusedHeaderOffset(), 0);
    EXPECT_EQ(view.handle()->state().fusedIslandGapWidth, 0);
}

TEST(ShelfCardEstimate, HiddenPanelEstimatesWhereACardWouldHang)
{
    const QRectF panel(100, 500, 400, 200);
    // One card could fill 400 - 32 = 368, but the width is capped at 176.
    EXPECT_EQ(estimatedCardWidth(400, 1), 176);
    EXPECT_EQ(estimatedCardScreenFrame(panel, 0, 1, 100), QRectF(100 + 112, 700 - 40 - 108, 176, 108));
    EXPECT_EQ(estimatedCardWidth(400, 10), 32) << "(400 - 32 - 162) / 10 raised to 32";
    EXPECT_EQ(estimatedCardScreenFrame(panel, 0, 1, 20)->height(), 44);
    // Index 1 is out of range for a count of 1.
    EXPECT_EQ(estimatedCardScreenFrame(panel, 1, 1, 20), std::nullopt);
}

} // namespace
} // namespace vq::shelf
