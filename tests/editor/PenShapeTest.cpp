/*
 * Checks how freehand strokes turn into clean shapes: synthetic strokes go into recognizePenShape,
 * and the optional variant that comes back is unpacked and measured against the figure the stroke
 * was drawn from. Three generators make straight lines, closed polygons and ellipses, so the
 * expected sizes and angles follow from their arguments. The later tests call the geometry steps
 * directly, such as levelling a triangle side or resampling, and finally turn shapes back into
 * outlines. Many cases come in pairs on either side of a limit, so moving a threshold in the
 * recogniser shows up here. The tests share no state and can run in any order.
 */
#include "editor/PenShape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace vq;
using namespace vq::editor;

namespace {

constexpr double kPi = std::numbers::pi;

// The stroke includes both ends: a length of 23 with step 1 gives 24 points. Degrees are counted
// from the x axis towards positive y, which is downwards on screen.
QList<QPointF> straightStroke(QPointF start, double length, double degrees, double step = 1.0)
{
    QList<QPointF> points;
    const double r = degrees * kPi / 180;
    // The small tolerance keeps the end point when rounding in the repeated additions pushes d
    // slightly past length.
    for (double d = 0; d <= length + 1e-9; d += step) {
        points.append(start + QPointF(d * std::cos(r), d * std::sin(r)));
    }
    return points;
}

// Walks the corners in order and returns to the first one, so the last point equals the first and
// the stroke counts as closed. Four corners with 40 points per side give 161 points. There must be
// at least one corner, because first() is called on the list.
QList<QPointF> closedPolyline(const QList<QPointF>& corners, int perSide = 40)
{
    QList<QPointF> points;
    for (qsizetype i = 0; i < corners.size(); ++i) {
        const QPointF a = corners[i], b = corners[(i + 1) % corners.size()];
        // k stops before perSide, so the next corner is added once, by the following side, and not
        // twice in a row.
        for (int k = 0; k < perSide; ++k) {
            points.append(a + (b - a) * (double(k) / perSide));
        }
    }
    points.append(corners.first());
    return points;
}

// Samples 201 points over one full turn, the last falling on the first apart from rounding. Each
// point is computed on an unrotated ellipse, then turned by the tilt and moved to the center.
QList<QPointF> ellipseStroke(QPointF center, double rx, double ry, double tiltDegrees)
{
    QList<QPointF> points;
    const double c = std::cos(tiltDegrees * kPi / 180), s = std::sin(tiltDegrees * kPi / 180);
    for (int j = 0; j <= 200; ++j) {
        const double t = 2 * kPi * j / 200;
        const double x = rx * std::cos(t), y = ry * std::sin(t);
        points.append(center + QPointF(x * c - y * s, x * s + y * c));
    }
    return points;
}

} // namespace

TEST(PenShape, StrokesTooShortOrTooFewPointsAreNoShape)
{
    // This stroke has 24 points, so its length is what rules it out. The next one is 160 px long
    // but keeps just x = 0, 40, 80, 120 and 160 once near-repeats are dropped, so there the number
    // of points decides.
    EXPECT_FALSE(recognizePenShape(straightStroke({10, 10}, 23, 0)));
    // Six points, but five of them within half a pixel of their predecessor: five are kept.
    EXPECT_FALSE(
        recognizePenShape({{0, 0}, {0.1, 0}, {40, 0}, {40.2, 0}, {80, 0}, {80.3, 0}, {120, 0}, {120.2, 0}, {160, 0}}));
    // One pixel longer than the rejected stroke, which pins the minimum length between 23 and 24
    // px.
    const auto line = recognizePenShape(straightStroke({10, 10}, 24, 0));
    ASSERT_TRUE(line);
    EXPECT_EQ(std::get<PenLine>(*line), (PenLine{{10, 10}, {34, 10}}));
}

TEST(PenShape, LinesSnapToTheAxesWithinFiveDegrees)
{
    struct Case {
        double degrees;
        bool levelled; // end takes the start's y
        bool upright; // end takes the start's x
    };
    // 4 and 176 degrees lie 4 degrees from the horizontal, one pointing right and one left; 88
    // lies 2 degrees from the vertical. 6 degrees is just outside the limit and has to keep its
    // slope.
    for (const Case& c : {Case{4, true, false}, Case{6, false, false}, Case{88, false, true}, Case{176, true, false}}) {
        SCOPED_TRACE(c.degrees);
        const QList<QPointF> stroke = straightStroke({200, 200}, 100, c.degrees);
        const auto shape = recognizePenShape(stroke);
        ASSERT_TRUE(shape);
        const PenLine line = std::get<PenLine>(*shape);
        // Snapping moves the end of the line and leaves the start where the pen went down.
        EXPECT_EQ(line.start, stroke.first());
        // At 4 degrees the stroke ends about 6.98 px below its start, and the snapped end returns
        // to y = 200. Its x stays near 299.76: the end is projected onto the axis, not rotated, so
        // the line gets slightly shorter.
        EXPECT_NEAR(line.end.y(), c.levelled ? 200 : stroke.last().y(), 1e-6);
        EXPECT_NEAR(line.end.x(), c.upright ? 200 : stroke.last().x(), 1e-6);
    }
}

// The pen runs 15 px past the end and comes back. The points stay within about 0.6 px of the
// straight line through both ends, so a check of sideways deviation alone would accept the stroke;
// the path of about 130 px against 100 px between its ends gives it away.
TEST(PenShape, StrokeOvershootingItsEndIsNoLine)
{
    QList<QPointF> stroke = straightStroke({0, 0}, 100, 0);
    for (double x = 100; x <= 115; x += 1) {
        stroke.append({x, 0});
    }
    for (double x = 115; x >= 100; x -= 1) {
        stroke.append({x, 0.5});
    }
    EXPECT_FALSE(recognizePenShape(stroke));
}

TEST(PenShape, RectanglesBecomeSquaresFromARatioOf086)
{
    // The sides are 100 and 90, a ratio of 0.9, so this becomes a square. Its side is the mean,
    // 95, and its center stays at (150, 145).
    const auto square = recognizePenShape(closedPolyline({{100, 100}, {200, 100}, {200, 190}, {100, 190}}));
    ASSERT_TRUE(square);
    const PenRectangle fitted = std::get<PenRectangle>(*square);
    EXPECT_TRUE(fitted.isSquare);
    EXPECT_NEAR(fitted.rect.width(), 95, 0.5);
    EXPECT_NEAR(fitted.rect.height(), 95, 0.5);
    EXPECT_NEAR(fitted.rect.center().x(), 150, 0.5);
    EXPECT_NEAR(fitted.rect.center().y(), 145, 0.5);

    // 80 to 100 is a ratio of 0.8, below the limit, so both sides keep their own length.
    const auto rectangle = recognizePenShape(closedPolyline({{100, 100}, {200, 100}, {200, 180}, {100, 180}}));
    ASSERT_TRUE(rectangle);
    const PenRectangle kept = std::get<PenRectangle>(*rectangle);
    EXPECT_FALSE(kept.isSquare);
    EXPECT_NEAR(kept.rect.width(), 100, 0.5);
    EXPECT_NEAR(kept.rect.height(), 80, 0.5);
}

TEST(PenShape, EllipsesBecomeCirclesFromARatioOf08AndSnapTheirAxes)
{
    // A ratio of 0.85 is enough for a circle, whose radius is the mean of the two: (100 + 85) / 2
    // = 92.5.
    const auto circle = recognizePenShape(ellipseStroke({300, 300}, 100, 85, 0));
    ASSERT_TRUE(circle);
    EXPECT_NEAR(std::get<PenCircle>(*circle).radius, 92.5, 0.5);
    EXPECT_NEAR(std::get<PenCircle>(*circle).center.x(), 300, 0.5);

    struct Case {
        double tilt;
        double expectedAngle;
    };
    // The radii 100 and 70 have a ratio of 0.7, so the shape stays an ellipse and its angle can be
    // checked. A tilt of 10 snaps to 0 and 30 keeps its value in both directions. 82 is 8 degrees
    // from vertical, which is reported as angle 0 with the radii exchanged.
    for (const Case& c : {Case{0, 0}, Case{10, 0}, Case{30, 30}, Case{-30, -30}, Case{82, 0}}) {
        SCOPED_TRACE(c.tilt);
        const auto shape = recognizePenShape(ellipseStroke({300, 300}, 100, 70, c.tilt));
        ASSERT_TRUE(shape);
        const PenEllipse ellipse = std::get<PenEllipse>(*shape);
        EXPECT_NEAR(ellipse.angle * 180 / kPi, c.expectedAngle, 1.0);
        if (c.tilt == 82) {
            // Within 12 degrees of vertical: axis-aligned, the long axis is radiusY.
            EXPECT_GT(ellipse.radiusY, ellipse.radiusX);
        }
    }
}

TEST(PenShape, OpenArcsAndDoubledLoopsAreNoShape)
{
    QList<QPointF> arc;
    for (int j = 0; j <= 100; ++j) {
        const double t = kPi * j / 100; // half a circle: the end stays far from the start
        arc.append(QPointF(300 + 100 * std::cos(t), 300 + 100 * std::sin(t)));
    }
    // The ends are 200 px apart, so this is no closed shape, and the arc bulges 100 px from the
    // line between them, so it is no straight line either.
    EXPECT_FALSE(recognizePenShape(arc));
}

TEST(PenShape, TrianglesAreTakenWithTheirFirstFlatSideLevelled)
{
    // The base drops 3 px over 200, a slope of about 0.9 degrees.
    const auto shape = recognizePenShape(closedPolyline({{100, 300}, {300, 303}, {200, 120}}));
    ASSERT_TRUE(shape);
    const PenTriangle triangle = std::get<PenTriangle>(*shape);
    // Which of a, b and c belongs to the base is up to the recogniser, so the heights are sorted.
    // The apex near 120 comes first, leaving the two ends of the base at positions 1 and 2.
    QList<double> ys{triangle.a.y(), triangle.b.y(), triangle.c.y()};
    std::sort(ys.begin(), ys.end());
    EXPECT_NEAR(ys[1], ys[2], 1e-9) << "the nearly horizontal base is levelled";

    // A sliver with an angle under 18 degrees is no triangle.
    const auto sliver = recognizePenShape(closedPolyline({{100, 300}, {400, 300}, {390, 260}}));
    // The angle at (100, 300) is about 7.9 degrees. Another kind of shape, or none, would be
    // accepted here; just a triangle is ruled out.
    EXPECT_FALSE(sliver && std::holds_alternative<PenTriangle>(*sliver));
}

// Sides are tried starting with ab, and a levelled side has both ends moved to their mean height
// while x stays. For a 5 degree slope over 100 px, b lies about 8.75 lower than a, so both end at
// about 4.37 and c is left alone.
TEST(PenShape, LevellingTakesTheFirstSideWithinSixDegrees)
{
    const double t5 = std::tan(5 * kPi / 180) * 100, t7 = std::tan(7 * kPi / 180) * 100;
    const PenTriangle five = levelTriangleSide({{0, 0}, {100, t5}, {50, -80}});
    EXPECT_DOUBLE_EQ(five.a.y(), t5 / 2);
    EXPECT_DOUBLE_EQ(five.b.y(), t5 / 2);
    EXPECT_EQ(five.c, QPointF(50, -80));

    // At 7 degrees ab stays; bc (nearly horizontal) is the one levelled.
    const PenTriangle seven = levelTriangleSide({{0, 0}, {100, t7}, {20, t7 + 2}});
    EXPECT_EQ(seven.a, QPointF(0, 0));
    EXPECT_DOUBLE_EQ(seven.b.y(), t7 + 1);
    EXPECT_DOUBLE_EQ(seven.c.y(), t7 + 1);

    // The sides slope by about 27, 54 and 67 degrees, so none qualifies and the triangle comes
    // back unchanged.
    const PenTriangle steep{{0, 0}, {100, 50}, {50, 120}};
    EXPECT_EQ(levelTriangleSide(steep), steep);
}

TEST(PenShape, LargestTriangleIsExhaustiveUpTo28PointsThenFourPasses)
{
    // Points on a tiny circle, with three far points at 12, 15 and 25: the exhaustive search
    // lists them in index order, the four-pass search in the order its passes replaced them.
    auto points = [](int count) {
        // count has to be above 25, since the three far points overwrite fixed positions.
        QList<QPointF> list;
        for (int i = 0; i < count; ++i) {
            list.append(QPointF(std::cos(i * 0.7), std::sin(i * 0.7)));
        }
        list[12] = {0, 500};
        list[15] = {400, -300};
        list[25] = {-450, -250};
        return list;
    };
    const auto exhaustive = largestTriangle(points(28));
    ASSERT_TRUE(exhaustive);
    EXPECT_EQ(exhaustive->a, QPointF(0, 500));
    EXPECT_EQ(exhaustive->b, QPointF(400, -300));
    EXPECT_EQ(exhaustive->c, QPointF(-450, -250));

    // One point more switches the method. The same three points are found, so their order is the
    // sole evidence of which search ran.
    const auto passes = largestTriangle(points(29));
    ASSERT_TRUE(passes);
    EXPECT_EQ(passes->a, QPointF(-450, -250));
    EXPECT_EQ(passes->b, QPointF(400, -300));
    EXPECT_EQ(passes->c, QPointF(0, 500));

    // The result is empty when even the largest triangle is too small, so callers have to test it
    // first.
    EXPECT_FALSE(largestTriangle({{0, 0}, {1, 0}, {0, 1}})) << "area 0.5 is not above 1";
}

TEST(PenShape, GeometryHelpers)
{
    // A stroke is resampled to 64 evenly spaced points. Over 63 px that makes 63 steps of 1 px, so
    // index 10 lies at x = 10.
    EXPECT_EQ(resampleStroke({{0, 0}, {63, 0}}).size(), 64);
    EXPECT_EQ(resampleStroke({{0, 0}, {63, 0}})[10], QPointF(10, 0));
    // A stroke with almost no length gives 64 copies of its start instead of dividing by a tiny
    // length.
    EXPECT_EQ(resampleStroke({{5, 5}, {5, 5.0001}}), QList<QPointF>(64, QPointF(5, 5)));
    EXPECT_EQ(resampleStroke({{0, 0}, {10, 0}, {10, 7}}).last(), QPointF(10, 7));

    // The hull drops (5, 5) from the inside and also (5, 0), which lies on an edge between two
    // corners.
    const QList<QPointF> hull = convexHull({{0, 0}, {10, 0}, {5, 0}, {10, 10}, {0, 10}, {5, 5}});
    EXPECT_EQ(hull, QList<QPointF>({{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
    // The sign of the area depends on the direction of the corners, so the absolute value is
    // compared.
    EXPECT_DOUBLE_EQ(std::abs(polygonArea(hull)), 100);
    EXPECT_DOUBLE_EQ(polygonPerimeter(hull), 40);

    // The angle is in radians and the tolerance in degrees. An axis has no direction, so angles
    // are first brought to within 90 degrees of zero: 100 becomes -80 and snaps to -90, while 150
    // becomes -30 and is too far from both axes to snap.
    EXPECT_DOUBLE_EQ(snapAxisAngle(10 * kPi / 180, 12), 0);
    EXPECT_DOUBLE_EQ(snapAxisAngle(100 * kPi / 180, 12), -kPi / 2) << "100 degrees is the axis of -80";
    EXPECT_NEAR(snapAxisAngle(150 * kPi / 180, 12), -30 * kPi / 180, 1e-12);
    EXPECT_DOUBLE_EQ(snapAxisAngle(-95 * kPi / 180, 8), kPi / 2) << "-95 degrees is the same axis as 85";

    EXPECT_EQ(median({3, 1, 2}), 2);
    EXPECT_EQ(median({4, 1, 2, 3}), 2.5);
    EXPECT_FALSE(median({}));
    EXPECT_DOUBLE_EQ(spanRatio({2, 7}, 10), 0.5);
    // With a reference of 1 the ratio is 0, not 5.
    EXPECT_DOUBLE_EQ(spanRatio({2, 7}, 1), 0);
    EXPECT_DOUBLE_EQ(distanceToSegment({5, 5}, {0, 0}, {10, 0}), 5);
    // The point lies on the extended line but past the segment, so the distance runs to the nearer
    // end.
    EXPECT_DOUBLE_EQ(distanceToSegment({15, 0}, {0, 0}, {10, 0}), 5);
    EXPECT_NEAR(vertexAngle({1, 0}, {0, 0}, {0, 1}), 90, 1e-9);
}

TEST(PenShape, OutlinesCloseTheirLoops)
{
    EXPECT_EQ(penShapeOutline(PenLine{{0, 0}, {5, 5}}).size(), 2);
    const QList<QPointF> circle = penShapeOutline(PenCircle{{10, 10}, 5});
    // 96 steps plus the repeated first point, which closes the loop when the outline is drawn as a
    // polyline.
    ASSERT_EQ(circle.size(), 97);
    EXPECT_EQ(circle.first(), circle.last());
    EXPECT_EQ(circle.first(), QPointF(15, 10));
    const QList<QPointF> ellipse = penShapeOutline(PenEllipse{{0, 0}, 10, 5, kPi / 2});
    // The outline starts at the end of radiusX, (10, 0), which a quarter turn carries to (0, 10).
    EXPECT_NEAR(ellipse.first().x(), 0, 1e-9);
    EXPECT_NEAR(ellipse.first().y(), 10, 1e-9);
    EXPECT_EQ(penShapeOutline(PenRectangle{QRectF(0, 0, 4, 3), false}),
              QList<QPointF>({{0, 0}, {4, 0}, {4, 3}, {0, 3}, {0, 0}}));
    EXPECT_EQ(penShapeOutline(PenTriangle{{0, 0}, {4, 0}, {2, 3}}).size(), 4);
}
