// The comparison window's sizes, its layout and where its badge goes.
#include "comparison/model/ComparisonGeometry.h"

#include <gtest/gtest.h>

using namespace vq::comparison;

// Pins down the comparison window's placement arithmetic with worked numbers. Each test passes
// plain rectangles and sizes to free functions and compares the result, mostly exactly, so
// changing a margin, gap or floor breaks the expectations derived from it. The results chain
// together: the pane area left by the layout has the same numbers as the area the badge is then
// placed in.
TEST(ComparisonGeometry, WindowAndMinimumSizeFollowTheVisibleFrame)
{
    struct Case {
        QSizeF visible;
        QSizeF window;
        QSizeF minimum;
    };
    // The window leaves 32 points of width and 48 of height free, as in 1000 x 600 giving 968 x
    // 552. The minimum never exceeds the window, so the last row shrinks both to 568 x 352.
    const Case cases[] = {
        {{1440, 900}, {1120, 780}, {640, 420}},
        {{1000, 600}, {968, 552}, {640, 420}},
        {{600, 400}, {568, 352}, {568, 352}},
    };
    for (const Case& c : cases) {
        const QRectF visible(QPointF(0, 0), c.visible);
        EXPECT_EQ(comparisonWindowSize(visible), c.window) << c.visible.width();
        EXPECT_EQ(comparisonMinimumSize(visible), c.minimum) << c.visible.width();
    }
}

TEST(ComparisonGeometry, KeepingOnScreenMovesWithoutResizingUnlessTheScreenIsTooSmall)
{
    const OnScreenFrame moved = keepComparisonOnScreen(QRectF(1000, 100, 800, 600), QRectF(0, 0, 1440, 900));
    // An 8 point margin is kept: 1440 - 8 - 800 = 632, while y already fits and stays.
    EXPECT_EQ(moved.frame, QRectF(632, 100, 800, 600));
    EXPECT_FALSE(moved.sizeChanged);

    const OnScreenFrame shrunk = keepComparisonOnScreen(QRectF(1000, 100, 800, 600), QRectF(0, 0, 700, 500));
    EXPECT_EQ(shrunk.frame, QRectF(8, 8, 684, 484));
    EXPECT_EQ(shrunk.minimumSize, QSizeF(640, 420));
    EXPECT_TRUE(shrunk.sizeChanged);
}

TEST(ComparisonGeometry, PanesSitInOneRowForTwoAndTwoRowsForThreeOrFour)
{
    ComparisonLayoutInput in;
    in.bounds = {1000, 700};
    in.pillSize = {400, 40};

    in.paneCount = 2;
    ComparisonLayout two = layoutComparison(in);
    // Centred with 16 points below it: 700 - 16 - 40 = 644. Two columns share the width as (1000 -
    // 3 * 14) / 2 = 479.
    EXPECT_EQ(two.pill, QRectF(300, 644, 400, 40));
    EXPECT_EQ(two.labels[0], QRectF(14, 44, 479, 18));
    EXPECT_EQ(two.viewports[0], QRectF(14, 68, 479, 564));
    EXPECT_EQ(two.viewports[1], QRectF(507, 68, 479, 564));

    in.paneCount = 4;
    ComparisonLayout four = layoutComparison(in);
    // The 588 points from 44 to 632 split into rows of (588 - 14) / 2 = 287, so the second starts
    // at 44 + 287 + 14 = 345. Label and gap take 24 of each row, leaving 263 for the viewport.
    EXPECT_EQ(four.labels[2], QRectF(14, 345, 479, 18));
    EXPECT_EQ(four.viewports[3], QRectF(507, 369, 479, 263));

    in.paneCount = 3;
    ComparisonLayout three = layoutComparison(in);
    EXPECT_DOUBLE_EQ(three.viewports[2].center().x(), 500); // centred in the second row
    EXPECT_DOUBLE_EQ(three.viewports[2].y(), 369);
}

TEST(ComparisonGeometry, AShortOrNarrowWindowKeepsItsFloorsAndDropsTheHint)
{
    ComparisonLayoutInput in;
    in.bounds = {700, 90};
    in.pillSize = {400, 40};
    in.paneCount = 4;
    in.hintWidth = 300;
    const ComparisonLayout layout = layoutComparison(in);
    // With this floor of 60, two rows would leave (60 - 14) / 2 - 24 = -1 for a viewport, hence
    // the second floor of 1.
    EXPECT_DOUBLE_EQ(layout.paneArea.height(), 60);
    for (const QRectF& viewport : layout.viewports) {
        EXPECT_GE(viewport.height(), 1);
    }
    EXPECT_FALSE(layout.hintVisible);
    in.bounds = {1400, 700};
    EXPECT_TRUE(layoutComparison(in).hintVisible);
}

TEST(ComparisonGeometry, TheBadgeAvoidsWhatItWouldCover)
{
    const QRectF area(14, 44, 972, 588);
    const QSizeF badge(200, 30);
    const QRectF topCentre(400, 54, 200, 30);
    EXPECT_EQ(placeBadgeFrame(std::nullopt, badge, area), topCentre);
    // The upper half is taken, so the badge moves to the bottom, 8 points above the area's edge:
    // 632 - 8 - 30 = 594.
    EXPECT_EQ(placeBadgeFrame(QRectF(14, 44, 972, 294), badge, area), QRectF(400, 594, 200, 30));
    EXPECT_EQ(placeBadgeFrame(area, badge, area), topCentre); // every candidate overlaps alike
    EXPECT_EQ(placeBadgeFrame(std::nullopt, QSizeF(2000, 1000), area).size(), QSizeF(964, 572));
}

TEST(ComparisonGeometry, TheNotePillGoesBelowAboveRightOrLeftWhereItHidesTheNoteLeast)
{
    const QRectF area(8, 8, 484, 384);
    const QSizeF pill(80, 24);
    struct Case {
        const char* what;
        QRectF body;
        std::optional<QRectF> leader;
        QPointF origin;
    };
    // Below is tried first, centred on the body with a gap of 14: x = 250 - 40 = 210, y = 140 + 14
    // = 154. In the second row that would pass the area's bottom at 392, so the pill goes above,
    // at 350 - 14 - 24 = 312.
    const Case cases[] = {
        {"room below", {200, 100, 100, 40}, std::nullopt, {210, 154}},
        {"against the bottom edge", {200, 350, 100, 40}, std::nullopt, {210, 312}},
        // As tall as the area: neither below nor above is free, the right side is.
        {"tall, room on the right", {100, 8, 100, 384}, std::nullopt, {214, 188}},
        {"tall, against the right edge", {390, 8, 102, 384}, std::nullopt, {296, 188}},
        // The leader runs down from the bubble: the pill goes above.
        {"leader below", {200, 150, 100, 40}, QRectF(240, 190, 20, 150), {210, 112}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(placeNoteConfirmPill(c.body, c.leader, pill, 14, area).topLeft(), c.origin) << c.what;
    }
}
