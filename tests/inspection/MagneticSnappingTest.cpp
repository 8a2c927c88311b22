#include "ScreenFixture.h"

#include <gtest/gtest.h>

namespace {

using vq::inspection::PointSnap;
using vq::inspection::RectSnap;
using vq::inspection::RulerBoxDetector;
using vq::test::ScreenFixture;

const QColor kLight(230, 230, 230);
const QColor kDark(30, 30, 30);

// Light on the left, dark from column 100 on: one vertical edge, at x = 100.
RulerBoxDetector verticalEdgeAt100()
{
    return ScreenFixture(200, 200, kLight).fill(QRect(100, 0, 100, 200), kDark).detector();
}

RulerBoxDetector plain()
{
    return ScreenFixture(200, 200, kLight).detector();
}

TEST(MagneticSnapping, ImageEdgesSnapOnlyWithinTheThreshold)
{
    const RulerBoxDetector d = verticalEdgeAt100();
    // Threshold 5.5 searches a radius of 6: the edge 6 pt away is found but not taken.
    EXPECT_EQ(d.findContentEdge(true, 6, 94, 50), 100);
    EXPECT_EQ(d.snapPoint({}, std::nullopt, QPointF(94, 50), 5.5).guideX, std::nullopt);
    const PointSnap near = d.snapPoint({}, std::nullopt, QPointF(95, 50), 5.5);
    EXPECT_EQ(near.guideX, 100);
    EXPECT_EQ(near.x, 100);
    EXPECT_EQ(near.y, 50);
    EXPECT_EQ(near.guideY, std::nullopt);
    EXPECT_EQ(d.findContentEdge(true, 6, 93, 50), std::nullopt);
    EXPECT_EQ(d.findContentEdge(false, 6, 94, 50), std::nullopt); // no horizontal edge
}

TEST(MagneticSnapping, ContentEdgeTable)
{
    struct Case {
        const char* name;
        ScreenFixture image;
        bool vertical;
        double x;
        double y;
        std::optional<double> expected;
    };
    const ScreenFixture line1px = ScreenFixture(200, 200, kLight).fill(QRect(100, 0, 1, 200), kDark);
    const ScreenFixture line2px = ScreenFixture(200, 200, kLight).fill(QRect(100, 0, 2, 200), kDark);
    // The same 2 px line with a darker ground to its right: its right edge is weaker.
    const ScreenFixture uneven = ScreenFixture(200, 200, kLight)
                                     .fill(QRect(102, 0, 98, 200), QColor(90, 90, 90))
                                     .fill(QRect(100, 0, 2, 200), kDark);
    // The ground on the right is lighter: the right edge is the stronger.
    const ScreenFixture brighter = ScreenFixture(200, 200, QColor(150, 150, 150))
                                       .fill(QRect(102, 0, 98, 200), kLight)
                                       .fill(QRect(100, 0, 2, 200), kDark);
    ScreenFixture dotted(200, 200, kLight);
    ScreenFixture dashed(200, 200, kLight);
    for (int y = 0; y < 200; ++y) {
        dotted.fill(QRect(100, y, 100, 1), y % 3 == 2 ? kLight : kDark); // 2 of every 3 rows
        dashed.fill(QRect(100, y, 100, 1), y % 10 == 9 ? kLight : kDark); // 9 of every 10 rows
    }
    const ScreenFixture shortEdge =
        ScreenFixture(200, 200, kLight).fill(QRect(100, 0, 100, 51), kDark); // rows 0 ... 50
    const ScreenFixture horizontal = ScreenFixture(200, 200, kLight).fill(QRect(0, 120, 200, 80), kDark);

    const Case cases[] = {
        {"1 px line: the edge at the probe", line1px, true, 100, 50, 100},
        {"1 px line: its far side", line1px, true, 101, 50, 101},
        {"1 px line: the nearer side", line1px, true, 104, 50, 101},
        {"2 px line, equally near sides of equal strength: the smaller coordinate", line2px, true, 101, 50, 100},
        {"2 px line, the left side stronger", uneven, true, 101, 50, 100},
        {"2 px line, the right side stronger", brighter, true, 101, 50, 102},
        {"dots over two thirds of every segment", dotted, true, 98, 50, std::nullopt},
        {"dashes over nine tenths", dashed, true, 98, 50, 100},
        {"an edge that ends 8 px before the probe, seen by the far segment", shortEdge, true, 98, 58, 100},
        {"an edge that ends 20 px before the probe", shortEdge, true, 98, 70, std::nullopt},
        {"a probe above the copy is moved onto it", shortEdge, true, 98, -20, 100},
        {"horizontal edges answer a y", horizontal, false, 50, 116, 120},
        {"a probe left of the copy is moved onto it", horizontal, false, -40, 116, 120},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.image.detector().findContentEdge(c.vertical, 6, c.x, c.y), c.expected) << c.name;
    }
}

TEST(MagneticSnapping, ContentEdgeOnAScaledCopyAnswersWholePoints)
{
    // 5000 pt over 4096 pixels: the edge at pixel 2048 lies at 2500 pt.
    const ScreenFixture wide = ScreenFixture(4096, 60, kLight).fill(QRect(2048, 0, 2048, 60), kDark);
    const std::optional<RulerBoxDetector> d = RulerBoxDetector::create(wide.image(), QSizeF(5000, 60));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->findContentEdge(true, 6, 2497, 30), 2500);
    EXPECT_EQ(d->snapPoint({}, std::nullopt, QPointF(2504.6, 30), 6.5).guideX, 2500);
}

TEST(MagneticSnapping, ScreenAndWindowEdgesComeFirst)
{
    const RulerBoxDetector d = plain();
    const QRectF screen(0, 0, 200, 200);
    struct Case {
        const char* name;
        QList<QRectF> windows;
        std::optional<QRectF> screen;
        QPointF point;
        std::optional<double> guideX;
        std::optional<double> guideY;
    };
    const Case cases[] = {
        {"a window whose bottom lies 30 pt above the pointer takes no part",
         {QRectF(50, 20, 100, 50)},
         std::nullopt,
         {152, 100},
         std::nullopt,
         std::nullopt},
        {"at 24 pt it does", {QRectF(50, 20, 100, 50)}, std::nullopt, {152, 94}, 150, std::nullopt},
        {"screen edge before a window edge at the same distance",
         {QRectF(10, 0, 50, 50)},
         screen,
         {5, 30},
         0,
         std::nullopt},
        {"without a screen rect its edges are no candidates",
         {QRectF(10, 0, 50, 50)},
         std::nullopt,
         {5, 30},
         10,
         std::nullopt},
        {"nothing near without a screen rect", {}, std::nullopt, {3, 30}, std::nullopt, std::nullopt},
        {"a narrow window's minX before its maxX",
         {QRectF(100, 0, 10, 100)},
         std::nullopt,
         {105, 50},
         100,
         std::nullopt},
        {"earlier windows before later ones",
         {QRectF(100, 0, 50, 50), QRectF(110, 0, 50, 50)},
         std::nullopt,
         {105, 20},
         100,
         std::nullopt},
        {"the nearer edge wins",
         {QRectF(100, 0, 50, 50), QRectF(106, 0, 50, 50)},
         std::nullopt,
         {105, 20},
         106,
         std::nullopt},
        {"both axes", {QRectF(100, 60, 50, 50)}, screen, {147, 112}, 150, 110},
        // x snaps to 70, but the y search still uses x = 76, where the lower window takes no part.
        {"the y search uses the x passed in",
         {QRectF(70, 80, 30, 10), QRectF(0, 100, 50, 50)},
         std::nullopt,
         {76, 103},
         70,
         std::nullopt},
    };
    for (const Case& c : cases) {
        const PointSnap snap = d.snapPoint(c.windows, c.screen, c.point, 6.5);
        EXPECT_EQ(snap.guideX, c.guideX) << c.name;
        EXPECT_EQ(snap.guideY, c.guideY) << c.name;
        EXPECT_EQ(snap.x, c.guideX.value_or(c.point.x())) << c.name;
        EXPECT_EQ(snap.y, c.guideY.value_or(c.point.y())) << c.name;
    }
}

TEST(MagneticSnapping, WindowEdgesWinOverNearerImageEdges)
{
    // The image edge at x = 100 is 2 pt away, the window edge 5 pt: image edges are searched
    // only when no screen or window edge is within the threshold.
    const RulerBoxDetector d = verticalEdgeAt100();
    EXPECT_EQ(d.snapPoint({QRectF(103, 0, 50, 50)}, std::nullopt, QPointF(98, 20), 6.5).guideX, 103);
    EXPECT_EQ(d.snapPoint({QRectF(110, 0, 50, 50)}, std::nullopt, QPointF(98, 20), 6.5).guideX, 100);
}

TEST(MagneticSnapping, EdgeSpansAreProbedAtTheMiddleAndTheQuarters)
{
    EXPECT_EQ(vq::inspection::snapProbes(0, 35.9), (std::vector<double>{17.95}));
    EXPECT_EQ(vq::inspection::snapProbes(10, 46), (std::vector<double>{28, 19, 37}));

    // An edge only over rows 140 ... 160: a long span finds it through its lower quarter probe.
    const RulerBoxDetector d = ScreenFixture(200, 200, kLight).fill(QRect(100, 140, 100, 21), kDark).detector();
    EXPECT_EQ(d.snapVerticalEdge({}, std::nullopt, 97, 50, 170, 6.5), 100);
    EXPECT_EQ(d.snapVerticalEdge({}, std::nullopt, 97, 100, 135.9, 6.5), std::nullopt);
    EXPECT_EQ(d.snapHorizontalEdge({}, std::nullopt, 137, 100, 135, 6.5), 140);
    EXPECT_EQ(d.snapHorizontalEdge({QRectF(0, 136, 50, 50)}, std::nullopt, 137, 60, 80, 6.5), 136);
}

TEST(MagneticSnapping, MovingRectSnapsOneEdgePerAxisAndKeepsItsSize)
{
    const RulerBoxDetector d = plain();
    const QRectF bounds(0, 0, 400, 400);
    struct Case {
        const char* name;
        QList<QRectF> windows;
        QRectF rect;
        QRectF expected;
        std::optional<double> guideX;
        std::optional<double> guideY;
    };
    const Case cases[] = {
        {"the left edge onto a window's left edge",
         {QRectF(50, 0, 60, 60)},
         QRectF(53, 80, 40, 30),
         QRectF(50, 80, 40, 30),
         50,
         std::nullopt},
        {"the right edge onto the bounds", {}, QRectF(300, 80, 95, 30), QRectF(305, 80, 95, 30), 400, std::nullopt},
        // x snaps from 200 to 195; only then does the second window lie within 24 pt across.
        {"the vertical pass runs at the snapped x",
         {QRectF(150, 90, 45, 50), QRectF(100, 103, 71, 50)},
         QRectF(200, 100, 40, 30),
         QRectF(195, 103, 40, 30),
         195,
         103},
        {"wider than the bounds ends at their left",
         {},
         QRectF(-10, 50, 450, 40),
         QRectF(0, 50, 450, 40),
         std::nullopt,
         std::nullopt},
        {"nothing near: only clamped",
         {},
         QRectF(420, 50, 40, 40),
         QRectF(360, 50, 40, 40),
         std::nullopt,
         std::nullopt},
    };
    for (const Case& c : cases) {
        const RectSnap snap = d.snapMovingRect(c.windows, c.rect, bounds, 6.5);
        EXPECT_EQ(snap.rect, c.expected) << c.name;
        EXPECT_EQ(snap.guideX, c.guideX) << c.name;
        EXPECT_EQ(snap.guideY, c.guideY) << c.name;
    }
}

TEST(MagneticSnapping, MovingRectRefusesSnapsThatLeaveTheBounds)
{
    // The rectangle pokes 1 pt out on the right. Its left edge would snap 1 pt right onto the
    // window, pushing the right edge 2 pt out: refused, so the right edge's snap onto the bounds
    // (equally near, and otherwise second on a tie) applies.
    const RulerBoxDetector d = plain();
    const RectSnap snap =
        d.snapMovingRect({QRectF(214, 60, 30, 20)}, QRectF(213, 50, 188, 40), QRectF(0, 0, 400, 400), 6.5);
    EXPECT_EQ(snap.guideX, 400);
    EXPECT_EQ(snap.rect, QRectF(212, 50, 188, 40));
}

} // namespace
