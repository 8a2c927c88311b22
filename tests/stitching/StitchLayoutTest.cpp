/*
 * Checks the arithmetic that turns picture sizes, a direction and spacing into a stitch's canvas
 * and item frames, without drawing a pixel. A table of cases feeds one parameterised test that
 * compares a plan with numbers worked out by hand. Separate tests cover refused input, a plan
 * scaled down to the length limit, and the conversion between directions and their names. A
 * refusal arrives as a PirkError, and its message tells the two kinds apart.
 */
#include "foundation/PirkError.h"
#include "stitching/StitchLayout.h"

#include <gtest/gtest.h>

using namespace vq;
using namespace vq::stitching;

namespace {

struct LayoutCase {
    // Becomes part of the generated test's name, so it must be unique in the table and hold just
    // characters GoogleTest accepts there, with no spaces.
    const char* name;
    QList<QSizeF> sizes;
    Direction direction;
    qint64 gap;
    qint64 border;
    // From here on the fields are expectations. The sizes are those after scaling, without gap or
    // border.
    QList<PixelSize> sizesOut;
    qint64 gapOut;
    qint64 borderOut;
    qint64 canvasWidth;
    qint64 canvasHeight;
    // Left empty when a case is about sizes or spacing alone; the frame comparison is then
    // skipped.
    QList<QRectF> frames;
};

class LayoutTable : public testing::TestWithParam<LayoutCase> {};

TEST_P(LayoutTable, sizesSpacingAndFrames)
{
    const LayoutCase& c = GetParam();
    const LayoutPlan plan = layoutPlan(c.sizes, c.direction, c.gap, c.border);
    EXPECT_EQ(plan.sizes, c.sizesOut);
    EXPECT_EQ(plan.gap, c.gapOut);
    EXPECT_EQ(plan.border, c.borderOut);
    EXPECT_EQ(plan.canvasWidth, c.canvasWidth);
    EXPECT_EQ(plan.canvasHeight, c.canvasHeight);
    // The border counts twice along both axes, while gaps belong to the content. With a border of
    // 24, two 800-wide items and a gap of 10 give a content width of 1610 and a canvas width of
    // 1658.
    EXPECT_EQ(plan.canvasWidth, plan.contentWidth + 2 * plan.border);
    EXPECT_EQ(plan.canvasHeight, plan.contentHeight + 2 * plan.border);
    if (!c.frames.isEmpty()) {
        EXPECT_EQ(plan.itemFrames, c.frames);
    }
}

const auto V = Direction::vertical;
const auto H = Direction::horizontal;

// Scaled sides are rounded to whole pixels before they are added up. In narrowMedianRaisedTo320
// the median 150 becomes 320, the heights become 320, 100 * 320 / 150 = 213 and 160, and the
// canvas is their sum, 693. In oneOverTheCap the length 1 + 12000 + 1 + 7998 + 1 = 20001 is one
// too many; 12000 shrinks to 11999.4, hence 11999, while 7997.6 rounds back to 7998, so the total
// is exactly 20000.
INSTANTIATE_TEST_SUITE_P(
    Stitch, LayoutTable,
    testing::Values(
        // Two 400x300-point areas captured at scale 2, stacked with the usual gap.
        LayoutCase{"twoEqualStacked",
                   {{800, 600}, {800, 600}},
                   V,
                   10,
                   0,
                   {{800, 600}, {800, 600}},
                   10,
                   0,
                   800,
                   1210,
                   {{0, 0, 800, 600}, {0, 610, 800, 600}}},
        LayoutCase{"equalSideBySideWithBorder",
                   {{800, 600}, {800, 600}},
                   H,
                   10,
                   24,
                   {{800, 600}, {800, 600}},
                   10,
                   24,
                   1658,
                   648,
                   {{24, 24, 800, 600}, {834, 24, 800, 600}}},
        // Within 2 pixels: nothing scaled, the narrower one centred (odd pixel to the right).
        LayoutCase{"widthsWithinTwoKept",
                   {{1000, 500}, {1002, 500}},
                   V,
                   0,
                   0,
                   {{1000, 500}, {1002, 500}},
                   0,
                   0,
                   1002,
                   1000,
                   {{1, 0, 1000, 500}, {0, 500, 1002, 500}}},
        LayoutCase{"oddCentringGoesRight",
                   {{1000, 500}, {1001, 500}},
                   V,
                   0,
                   0,
                   {{1000, 500}, {1001, 500}},
                   0,
                   0,
                   1001,
                   1000,
                   {{0, 0, 1000, 500}, {0, 500, 1001, 500}}},
        // Three apart: both take the upper median, heights follow.
        LayoutCase{"widthsThreeApartToMedian",
                   {{1000, 500}, {1003, 500}},
                   V,
                   0,
                   0,
                   {{1003, 502}, {1003, 500}},
                   0,
                   0,
                   1003,
                   1002,
                   {}},
        LayoutCase{"narrowMedianRaisedTo320",
                   {{100, 100}, {150, 100}, {200, 100}},
                   V,
                   0,
                   0,
                   {{320, 320}, {320, 213}, {320, 160}},
                   0,
                   0,
                   320,
                   693,
                   {}},
        LayoutCase{"tallMedianLoweredTo2000",
                   {{1000, 3000}, {1000, 3000}, {1000, 2000}},
                   H,
                   0,
                   0,
                   {{667, 2000}, {667, 2000}, {1000, 2000}},
                   0,
                   0,
                   2334,
                   2000,
                   {}},
        LayoutCase{
            "spacingClampedLow", {{800, 600}, {800, 600}}, V, -5, -1, {{800, 600}, {800, 600}}, 0, 0, 800, 1200, {}},
        LayoutCase{"spacingClampedHigh",
                   {{800, 600}, {800, 600}},
                   V,
                   200,
                   500,
                   {{800, 600}, {800, 600}},
                   80,
                   120,
                   1040,
                   1520,
                   {}},
        // Exactly at the cap passes untouched.
        LayoutCase{
            "atTheCap", {{800, 10000}, {800, 9990}}, V, 10, 0, {{800, 10000}, {800, 9990}}, 10, 0, 800, 20000, {}},
        // One over: everything scaled by 20000/20001; a gap of 1 stays 1, the border too.
        LayoutCase{"oneOverTheCap",
                   {{800, 12000}, {800, 7998}},
                   V,
                   1,
                   1,
                   {{800, 11999}, {800, 7998}},
                   1,
                   1,
                   802,
                   20000,
                   {{1, 1, 800, 11999}, {1, 12001, 800, 7998}}}),
    [](const testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

TEST(StitchLayout, refusesTooFewAndUnreadableSizes)
{
    // Returns an empty string when nothing is thrown, so input that is wrongly accepted fails the
    // message comparison.
    const auto message = [](const QList<QSizeF>& sizes) {
        try {
            layoutPlan(sizes, V, 10, 0);
        } catch (const foundation::PirkError& error) {
            return error.message();
        }
        return QString();
    };
    EXPECT_EQ(message({{800, 600}}), QStringLiteral("请至少选择 2 张图片"));
    EXPECT_EQ(message({}), QStringLiteral("请至少选择 2 张图片"));
    EXPECT_EQ(message({{800, 600}, {0, 0}}), QStringLiteral("拼图失败，部分图片无法读取"));
    // NaN needs its own case because comparisons such as "width <= 0" are false for it, so a plain
    // range check would let it through.
    EXPECT_EQ(message({{800, 600}, {qQNaN(), 10}}), QStringLiteral("拼图失败，部分图片无法读取"));
}

TEST(StitchLayout, longStitchScaledUnderTheLimitKeepsFramesInside)
{
    // Ten tall screenshots side by side: far over 16,000 wide.
    const QList<QSizeF> sizes(10, QSizeF(2880, 1800));
    // Unscaled, the width would be 10 * 2880 + 9 * 40 + 2 * 60 = 29280.
    const LayoutPlan plan = layoutPlan(sizes, H, 40, 60);
    // The margin of 10 leaves room for widths and gaps that are rounded one by one after scaling.
    EXPECT_LE(plan.canvasWidth, kHorizontalLengthLimit + 10);
    EXPECT_GE(plan.gap, 1);
    for (const QRectF& frame : plan.itemFrames) {
        // QRectF::right() is x plus width, without the minus one of QRect, so the last frame may
        // touch the inner edge of the border exactly.
        EXPECT_LE(frame.right(), double(plan.canvasWidth - plan.border));
        EXPECT_LE(frame.bottom(), double(plan.canvasHeight - plan.border));
    }
}

TEST(StitchDirection, namesRoundTripAndUnknownIsNone)
{
    EXPECT_EQ(directionFromName(directionName(H)), H);
    EXPECT_EQ(directionFromName(directionName(V)), V);
    // An unknown name gives a result that tests as false, distinct from both directions, so no
    // direction serves as a silent default.
    EXPECT_FALSE(directionFromName(QStringLiteral("diagonal")));
}

} // namespace
