/*
 * Draws small pictures with known steps, borders and marks, turns them into detectors and compares
 * the edges found with positions worked out by hand. The tests go from one pixel position, to
 * scores and traces along a line, to a box grown from a seed point. Most expectations are written
 * for rows; a transposed picture then carries them over to columns. The last test compares the
 * detector's kept answers with ones computed afresh from the same pixels, so a change to the cache
 * shows up apart from a change to the edge rules.
 */
#include "ScreenFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using vq::inspection::EdgeTrace;
using vq::inspection::PixelBox;
using vq::inspection::RulerBoxDetector;
using vq::test::ScreenFixture;

// Rows that are not one grey: 60, 60, 90, 90, ... along x, or 180, 150, 180, 150, ...
constexpr int kStripes = -1;
// Both pattern markers are negative so that they cannot collide with a real grey from 0 to 255.
constexpr int kOddEven = -2;

// A marker makes the grey depend on x. kStripes has a period of four columns, 90 at x = 0 and 1
// and 60 at 2 and 3, so x = 7 is 60 and x = 5 is 90. kOddEven is 180 on even columns and 150 on
// odd ones.
int greyAt(int rowGrey, int x)
{
    switch (rowGrey) {
    case kStripes:
        return (x / 2) % 2 ? 60 : 90;
    case kOddEven:
        return x % 2 ? 150 : 180;
    default:
        return rowGrey;
    }
}

// An image whose rows are uniform greys (or textured), for the row-wise edge tests.
RulerBoxDetector rowsDetector(const std::vector<int>& greys, int width = 20)
{
    // The index in greys is the y of the row, so the list length sets the height. The loops paint
    // each pixel, which leaves none of the black ground.
    ScreenFixture fixture(width, static_cast<int>(greys.size()), Qt::black);
    for (int y = 0; y < static_cast<int>(greys.size()); ++y) {
        for (int x = 0; x < width; ++x) {
            const int grey = greyAt(greys[y], x);
            fixture.fill(QRect(x, y, 1, 1), QColor(grey, grey, grey));
        }
    }
    return fixture.detector();
}

TEST(PixelEdge, HorizontalEdgeTable)
{
    // outsideBefore picks the side that counts as outside: true means above the line, false below
    // it.
    struct Case {
        const char* name;
        std::vector<int> rows;
        int x;
        int y;
        bool outsideBefore;
        bool expected;
    };
    // Each step is 10, too small to be sharp, but rows 4 and 6 differ by 20 around the middle row
    // 5. These rows therefore test the soft rule alone.
    const std::vector<int> soft = {100, 100, 100, 100, 100, 110, 120, 120, 120, 120};
    // The stripes lie in row 3, two above the tested line, with a flat row 4 between. The case
    // fails only when that side is the outside one, which shows that flatness is asked of the
    // outer side and not of the inner.
    const std::vector<int> texturedAbove = {100, 100, 100, kStripes, 100, 110, 120, 120, 120, 120};
    const std::vector<int> texturedBelow = {100, 100, 100, 100, 100, 110, kStripes, 120, 120, 120};
    // At x = 19 row 6 is 150, and so is column 17, so the row looks flat there. A comparison with
    // column 18, which is 180, would reject the edge.
    const std::vector<int> alternatingBelow = {100, 100, 100, 100, 100, 110, kOddEven, 120, 120, 120};
    // A sharp edge needs rows y - 1 and y; the soft rule also reads y - 2 and y + 1. That is why
    // row 1 and row 9 of these ten-row images cannot hold a soft edge, and why row 0 holds none at
    // all.
    const Case cases[] = {
        {"a step of 14 is sharp", {100, 100, 100, 100, 100, 114, 114, 114, 114, 114}, 5, 5, true, true},
        {"a step of 13 is not", {100, 100, 100, 100, 100, 113, 113, 113, 113, 113}, 5, 5, true, false},
        {"the step is between y - 1 and y", {100, 100, 100, 100, 100, 114, 114, 114, 114, 114}, 5, 6, true, false},
        {"soft edge, flat outside above", soft, 5, 5, true, true},
        {"soft edge, flat outside below", soft, 5, 5, false, true},
        {"soft edge seen from the wrong line", soft, 5, 4, true, false},
        {"soft edge, textured outside above", texturedAbove, 7, 5, true, false},
        {"soft edge, textured side is inside", texturedAbove, 7, 5, false, true},
        {"soft edge, textured outside below", texturedBelow, 7, 5, false, false},
        {"at the last column the outer side is compared two to the left", alternatingBelow, 19, 5, false, true},
        {"row 0 has no edge above it", {200, 100, 100, 100, 100, 100, 100, 100, 100, 100}, 5, 0, true, false},
        {"row 1 takes only sharp edges", {100, 110, 120, 120, 120, 120, 120, 120, 120, 120}, 5, 1, false, false},
        {"the last row takes only sharp edges", {100, 100, 100, 100, 100, 100, 100, 100, 110, 120}, 5, 9, true, false},
        {"below the copy", {100, 100, 100, 100, 100, 100, 100, 100, 100, 200}, 5, 10, true, false},
        {"left of the copy", {100, 100, 100, 100, 100, 200, 200, 200, 200, 200}, -1, 5, true, false},
        {"right of the copy", {100, 100, 100, 100, 100, 200, 200, 200, 200, 200}, 20, 5, true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rowsDetector(c.rows).isHorizontalEdge(c.x, c.y, c.outsideBefore), c.expected) << c.name;
    }
}

// The column tests are the row tests with x and y exchanged, down to the soft-edge and
// boundary rules: on a transposed image they must agree everywhere.
TEST(PixelEdge, ColumnTestsMirrorRowTestsOnTransposedImage)
{
    // The two nested fills step by 14 each, 90 to 104 to 118, which is exactly the smallest sharp
    // step. A mirrored test that compared with a different bound would disagree here.
    ScreenFixture fixture(48, 36, QColor(90, 90, 90));
    fixture.fill(QRect(6, 5, 30, 20), QColor(104, 104, 104))
        .fill(QRect(7, 6, 28, 18), QColor(118, 118, 118))
        .outline(QRect(26, 2, 14, 30), QColor(200, 60, 60))
        .noise(QRect(0, 20, 48, 16), 9, 7);
    const RulerBoxDetector image = fixture.detector();
    const RulerBoxDetector transposed = *RulerBoxDetector::create(fixture.transposed(), QSizeF(36, 48));
    for (bool outsideBefore : {true, false}) {
        // The loops run one position past each side, so that the refusals outside the image have
        // to match as well.
        for (int y = -1; y <= 36; ++y) {
            for (int x = -1; x <= 48; ++x) {
                ASSERT_EQ(image.isHorizontalEdge(x, y, outsideBefore), transposed.isVerticalEdge(y, x, outsideBefore))
                    << x << "," << y;
                ASSERT_EQ(image.isVerticalEdge(x, y, outsideBefore), transposed.isHorizontalEdge(y, x, outsideBefore))
                    << x << "," << y;
            }
        }
    }
    for (int line = 0; line < 36; ++line) {
        // The last two arguments are an inset and an end: with a start of 0, inset 3 and end 47
        // the samples run from 3 to 44.
        EXPECT_EQ(image.horizontalEdgeScore(line, true, 0, 3, 47), transposed.verticalEdgeScore(line, true, 0, 3, 47));
        EXPECT_EQ(image.traceHorizontalEdge(+1, 47, 10, line, false),
                  transposed.traceVerticalEdge(+1, 47, 10, line, false));
        EXPECT_EQ(image.traceHorizontalEdge(-1, 0, 30, line, true),
                  transposed.traceVerticalEdge(-1, 0, 30, line, true));
    }
    // The seed (10, 10) is its own mirror image, so only the limits change places. The expected
    // box swaps left with top and right with bottom.
    const std::optional<PixelBox> box = image.quickScanBox(10, 10, 0, 47, 0, 35);
    const std::optional<PixelBox> mirrored = transposed.quickScanBox(10, 10, 0, 35, 0, 47);
    ASSERT_TRUE(box && mirrored);
    EXPECT_EQ(*mirrored, (PixelBox{box->top, box->left, box->bottom, box->right}));
}

TEST(PixelEdge, EdgeScoreCountsSamplesWithOneRowOfTolerance)
{
    // A horizontal edge over columns 0 ... 49 of a 100 px row: samples at (99 j) / 23 reach
    // x = 47 with j = 11 and x = 51 with j = 12, so 12 of 24 hit.
    const auto halfEdgeAt = [](int row) {
        // The bright area reaches from the given row to the bottom, so there is one step, at that
        // row, and no second edge below it.
        return ScreenFixture(100, 20, QColor(40, 40, 40))
            .fill(QRect(0, row, 50, 20 - row), QColor(200, 200, 200))
            .detector();
    };
    struct Case {
        const char* name;
        int edgeRow;
        int scoredRow;
        int inset;
        int end;
        double expected;
    };
    const Case cases[] = {
        {"on the line", 10, 10, 0, 99, 0.5},
        {"one row below", 11, 10, 0, 99, 0.5},
        {"one row above", 9, 10, 0, 99, 0.5},
        {"a sharp step also reads as a soft edge one row early", 12, 10, 0, 99, 0.5},
        {"three rows off", 13, 10, 0, 99, 0.0},
        {"a = 49, b = 50: only the last sample lands on 50", 10, 10, 49, 99, 23.0 / 24},
        {"a = 49, b = 51: samples at 49, 50 and 51", 10, 10, 49, 100, 12.0 / 24},
        {"a = b scores nothing", 10, 10, 50, 100, 0.0},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(halfEdgeAt(c.edgeRow).horizontalEdgeScore(c.scoredRow, true, 0, c.inset, c.end), c.expected)
            << c.name;
    }
}

TEST(PixelEdge, EdgeScoreInsetFollowsSideLength)
{
    // The inset is a tenth of the length, rounded down and held between 3 and 14: 49 gives 4, 29
    // is raised to 3 and 4000 is cut to 14.
    const std::pair<int, int> cases[] = {{0, 3}, {29, 3}, {30, 3}, {49, 4}, {139, 13}, {140, 14}, {4000, 14}};
    for (const auto& [length, inset] : cases) {
        EXPECT_EQ(vq::inspection::edgeScoreInset(length), inset) << length;
    }
}

TEST(PixelEdge, TraceWalksInStepsOfTwoAndGivesUpAfterNineMisses)
{
    // An edge at row 10 over columns 20 ... 80.
    const RulerBoxDetector d =
        ScreenFixture(160, 20, QColor(40, 40, 40)).fill(QRect(20, 10, 61, 10), QColor(200, 200, 200)).detector();
    struct Case {
        const char* name;
        int direction;
        int limit;
        int start;
        int row;
        EdgeTrace expected;
    };
    // The expected values are the last hit, the number of hits and the number of positions tested.
    // The start is not tested: from 50 the walk reads 52, 54 ... 80, which is 15 hits, then nine
    // misses make 24. With limit 75 it reads 52 ... 74, 12 positions, and then 75 itself. Misses
    // do not move the end.
    const Case cases[] = {
        {"rightward: 15 hits up to 80, then 9 misses", +1, 150, 50, 10, {80, 15, 24}},
        {"leftward: 15 hits down to 20, then 9 misses", -1, 0, 50, 10, {20, 15, 24}},
        {"the last step stops on the limit", +1, 75, 50, 10, {75, 13, 13}},
        {"the limit ends the walk before nine misses", +1, 90, 50, 10, {80, 15, 20}},
        {"nothing found: end stays at the start", +1, 150, 50, 5, {50, 0, 9}},
        {"starting on the limit tests nothing", -1, 50, 50, 10, {50, 0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(d.traceHorizontalEdge(c.direction, c.limit, c.start, c.row, true), c.expected) << c.name;
    }
}

// A 200 x 60 panel with a 1 px border on a dark ground; its inside is x 51 ... 248, y 41 ... 98.
ScreenFixture borderedPanel()
{
    // The border grey 120 differs clearly from both the panel and the ground, so a scan from
    // inside ends one pixel short of it. The fixture is returned, not a detector, so that callers
    // can still draw on it.
    ScreenFixture fixture(300, 160, QColor(40, 40, 40));
    fixture.fill(QRect(50, 40, 200, 60), QColor(230, 230, 230)).outline(QRect(50, 40, 200, 60), QColor(120, 120, 120));
    return fixture;
}

TEST(PixelEdge, QuickScanStopsAtBordersAndStepsOverSmallMarks)
{
    const PixelBox inside{51, 41, 248, 98};
    struct Case {
        const char* name;
        QRect mark; // drawn in the border colour inside the panel; seed (150, 70)
        std::optional<PixelBox> expected;
    };
    // A mark must both fill enough of the vote rows and be wide enough to stop the scan. In the
    // third case it covers columns 120 ... 133 and the box starts at 134. With 15 columns the scan
    // gives up at column 120 but the box starts at 135, just before the first differing column,
    // not where the decision fell.
    const Case cases[] = {
        {"plain panel", QRect(), inside},
        {"a glyph 9 rows high and 14 wide is stepped over", QRect(120, 66, 14, 9), inside},
        {"a mark of 10 of the 13 vote rows stops the scan", QRect(120, 66, 14, 10), PixelBox{134, 41, 248, 98}},
        {"the fifteenth differing column stops the scan", QRect(120, 66, 15, 9), PixelBox{135, 41, 248, 98}},
        {"a mark above the seed stops the upward scan", QRect(145, 55, 12, 2), PixelBox{51, 57, 248, 98}},
        {"a glyph off the seed row is not looked at", QRect(160, 50, 40, 8), inside},
    };
    for (const Case& c : cases) {
        // Each case draws on a new panel, since fill changes the fixture and marks would otherwise
        // pile up.
        ScreenFixture fixture = borderedPanel();
        if (!c.mark.isNull()) {
            fixture.fill(c.mark, QColor(120, 120, 120));
        }
        EXPECT_EQ(fixture.detector().quickScanBox(150, 70, 0, 299, 0, 159), c.expected) << c.name;
    }
}

TEST(PixelEdge, QuickScanKeepsToItsLimitsAndMinimumSize)
{
    const RulerBoxDetector d = borderedPanel().detector();
    // No border lies between columns 100 and 199, so the limits become the sides, while top and
    // bottom still stop at the border.
    EXPECT_EQ(d.quickScanBox(150, 70, 100, 199, 0, 159), (PixelBox{100, 41, 199, 98}));
    // Boxes of 16 x 14 pixels and up only.
    EXPECT_EQ(d.quickScanBox(150, 70, 142, 157, 63, 76), (PixelBox{142, 63, 157, 76}));
    // One column less gives 15 pixels and the next line one row less gives 13, so each minimum is
    // tested with the other still met.
    EXPECT_EQ(d.quickScanBox(150, 70, 143, 157, 63, 76), std::nullopt);
    EXPECT_EQ(d.quickScanBox(150, 70, 142, 157, 64, 76), std::nullopt);
    // Limits that do not hold the seed inside the copy are refused rather than read.
    EXPECT_EQ(d.quickScanBox(150, 70, 151, 299, 0, 159), std::nullopt);
    // Limits are inclusive, so 300 is already one past the last column of a 300 pixel wide copy.
    EXPECT_EQ(d.quickScanBox(150, 70, 0, 300, 0, 159), std::nullopt);
    EXPECT_EQ(d.quickScanBox(150, 70, 0, 299, -1, 159), std::nullopt);
}

} // namespace

namespace {

// The detector keeps its edge answers between questions. Over a picture with hard, soft and
// noisy edges, whatever order they are asked in, every kept answer is the one the pixels give,
// on both sides of every line in both directions, up to the last position of a 64-wide word.
TEST(PixelEdge, KeptAnswersAreThePixelsOwn)
{
    // Neither 150 nor 97 is a multiple of 64, so the last word is only partly used along rows and
    // along columns.
    ScreenFixture fixture(150, 97, QColor(236, 236, 240));
    fixture.fill(QRect(10, 8, 90, 40), QColor(40, 110, 230))
        .outline(QRect(9, 7, 92, 42), QColor(30, 90, 200))
        .fill(QRect(20, 60, 120, 30), QColor(120, 120, 120))
        .fill(QRect(21, 61, 118, 1), QColor(160, 160, 160)) // a step spread over two rows
        .noise(QRect(70, 50, 80, 47), 12);
    const RulerBoxDetector detector = fixture.detector();
    // This grid reads the detector's own pixels through a pointer, so both sides judge the same
    // bytes. The detector must outlive it.
    const vq::inspection::PixelGrid fresh{detector.pixels().constBits(), detector.width(), detector.height()};
    // A box search first fills the cache the way the overlay does, then every position is asked.
    ASSERT_TRUE(detector.detect(QPointF(50, 25)).has_value());
    // Mismatches are counted, since about 60,000 comparisons are made and one assertion each would
    // flood the output.
    int differ = 0;
    for (bool outsideBefore : {true, false}) {
        for (int y = -1; y <= detector.height(); ++y) {
            for (int x = -1; x <= detector.width(); ++x) {
                differ += detector.isHorizontalEdge(x, y, outsideBefore) != fresh.isEdge<false>(x, y, outsideBefore);
                // isEdge takes the position along the edge first and the line second, hence y
                // before x for a vertical edge.
                differ += detector.isVerticalEdge(x, y, outsideBefore) != fresh.isEdge<true>(y, x, outsideBefore);
            }
        }
    }
    EXPECT_EQ(differ, 0);
}

} // namespace
