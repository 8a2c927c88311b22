/*
 * Checks scroll matching piece by piece: column sampling, the test for distinctive bands, the vote
 * on offsets, the verification of one offset, and then the whole search on pairs of frames. Frames
 * are mostly windows cut from synthetic pages at chosen scroll positions, so the right offset is
 * the difference between the two positions. Pages come from fixed seeds, which keeps the pixels
 * the same from run to run. The tests share only a constant page and can run in any order.
 */
#include "SyntheticPage.h"

#include "foundation/PirkError.h"
#include "scroll/DistinctiveBand.h"
#include "scroll/SampledFrame.h"
#include "scroll/ScrollMatchVerification.h"
#include "scroll/ScrollMatcher.h"
#include "scroll/ScrollOffsetVote.h"

#include <gtest/gtest.h>

namespace {

using vq::scroll::OffsetCandidate;
using vq::test::fixedBar;
using vq::test::PageBuilder;
using vq::test::ScrollView;

// A page of text and pictures seen through an 800 x 600 window without bars.
const ScrollView& article()
{
    // The page has 880 + 260 + 880 = 2020 rows, so windows may start anywhere from row 0 to row
    // 1420.
    static const ScrollView view{PageBuilder(800, 21).text(40).picture(260).text(40).build(), {}, {}, 600};
    return view;
}

// Each pixel carries its own column, low byte in red and high byte in green, so a sample tells
// which column it was read from. Column 1899 is 7 * 256 + 107: red 107, green 7.
QImage xCoded(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            line[x] = qRgb(x & 0xff, x >> 8, y & 0xff);
        }
    }
    return image;
}

// Undoes that coding for one sample of the first row. Samples are three bytes apart with red
// first; from 107 and 7 it gives 1899 again.
int sampledX(const vq::scroll::SampledFrame& frame, int column)
{
    const std::uint8_t* pixel = frame.row(0) + 3 * column;
    return pixel[0] | (pixel[1] << 8);
}

TEST(SampleColumns, ColumnCountAndMarginsFollowTheWidth)
{
    struct Case {
        int width, columns, firstX, lastX;
    };
    // The last column is width - 1 - right margin: 671 - 1 - 13 = 657 and 1000 - 1 - 20 = 979. The
    // column count is width / 14 held between 48 and 128, so 671 / 14 = 47 becomes 48, and a
    // 10-pixel row is sampled more than once per pixel.
    const Case cases[] = {
        {10, 48, 0, 9}, // no margin on a sliver
        {300, 48, 4, 295}, // 4 at either side below 320
        {671, 48, 4, 657}, // right margin 671 / 48 = 13 from 320 pixels on
        {1000, 71, 4, 979}, // 1000 / 14 columns, right margin at most 20
        {1920, 128, 4, 1899}, // capped at 128
        {3840, 128, 4, 3819},
    };
    for (const Case& c : cases) {
        const vq::scroll::SampledFrame frame = vq::scroll::sampleColumns(xCoded(c.width, 4));
        EXPECT_EQ(frame.columns, c.columns) << c.width;
        EXPECT_EQ(frame.height, 4);
        EXPECT_EQ(sampledX(frame, 0), c.firstX) << c.width;
        EXPECT_EQ(sampledX(frame, frame.columns - 1), c.lastX) << c.width;
    }
}

TEST(SampleColumns, ReadsEveryFormatAsAPremultipliedBitmapHoldsIt)
{
    // Alpha runs from 40 to 239, never opaque and never zero, so premultiplying really changes the
    // colours, and a format read without it would give other bytes.
    QImage translucent(700, 3, QImage::Format_ARGB32);
    for (int x = 0; x < 700; ++x) {
        for (int y = 0; y < 3; ++y) {
            translucent.setPixel(x, y, qRgba(x % 256, (x * 7) % 256, y * 90, 40 + (x % 200)));
        }
    }
    const vq::scroll::SampledFrame reference =
        vq::scroll::sampleColumns(translucent.convertToFormat(QImage::Format_RGBA8888_Premultiplied));
    for (const QImage::Format format : {QImage::Format_ARGB32, QImage::Format_ARGB32_Premultiplied,
                                        QImage::Format_RGBA8888, QImage::Format_RGBA8888_Premultiplied}) {
        EXPECT_EQ(vq::scroll::sampleColumns(translucent.convertToFormat(format)).bytes, reference.bytes) << format;
    }
    // Formats without alpha get an opaque image and a reference of their own, as converting the
    // translucent one to them would lose its alpha. At full alpha, plain and premultiplied bytes
    // are equal.
    const QImage opaque = xCoded(700, 3);
    const vq::scroll::SampledFrame opaqueReference =
        vq::scroll::sampleColumns(opaque.convertToFormat(QImage::Format_RGBA8888));
    for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_RGBX8888, QImage::Format_RGB888}) {
        EXPECT_EQ(vq::scroll::sampleColumns(opaque.convertToFormat(format)).bytes, opaqueReference.bytes) << format;
    }
}

TEST(SampleColumns, RefusesAFrameNoBitmapMayHold)
{
    // One image is too wide, the other is null, and both must end in the same error. Without the
    // explicit failure after the call, a call that returned normally would pass unnoticed.
    for (const QSize size : {QSize(40'001, 1), QSize(0, 0)}) {
        try {
            vq::scroll::sampleColumns(QImage(size, QImage::Format_RGB32));
            ADD_FAILURE() << "sampled " << size.width() << "x" << size.height();
        } catch (const vq::foundation::PirkError& error) {
            EXPECT_EQ(error.message(), QStringLiteral("图片过大或无法分配内存"));
        }
    }
}

TEST(DistinctiveBand, NeedsVarianceAndChangeFromRowToRow)
{
    QImage flat(600, 48, QImage::Format_RGB32);
    flat.fill(Qt::white);
    QImage ramp(600, 48, QImage::Format_RGB32); // variance about 50, but rows two apart differ by 1
    QImage steps(600, 48, QImage::Format_RGB32); // two flat halves: one clear edge is enough
    // Each row is a single colour, so differences can come only from one row to another. The ramp
    // climbs from 100 to 123 in pairs of equal rows; the steps jump from 255 to 30 between rows 23
    // and 24.
    for (int y = 0; y < 48; ++y) {
        std::fill_n(reinterpret_cast<QRgb*>(ramp.scanLine(y)), 600, qRgb(100 + y / 2, 100 + y / 2, 100 + y / 2));
        std::fill_n(reinterpret_cast<QRgb*>(steps.scanLine(y)), 600, y < 24 ? qRgb(255, 255, 255) : qRgb(30, 30, 30));
    }
    const QImage text = PageBuilder(600, 3).text(3).build();

    EXPECT_FALSE(vq::scroll::isDistinctiveBand(0, 48, vq::scroll::sampleColumns(flat)));
    EXPECT_FALSE(vq::scroll::isDistinctiveBand(0, 48, vq::scroll::sampleColumns(ramp)));
    EXPECT_TRUE(vq::scroll::isDistinctiveBand(0, 48, vq::scroll::sampleColumns(steps)));
    EXPECT_TRUE(vq::scroll::isDistinctiveBand(0, 48, vq::scroll::sampleColumns(text)));
    EXPECT_FALSE(vq::scroll::isDistinctiveBand(22, 2, vq::scroll::sampleColumns(steps))); // two rows are never enough
}

TEST(VoteScrollOffset, CountsNeighboursWithinFourRows)
{
    // An empty offset means that the vote must give no result.
    struct Case {
        const char* name;
        std::vector<OffsetCandidate> candidates;
        int minimumSupport;
        bool allowLowScoreSingle;
        std::optional<int> offset;
    };
    // A candidate counts as its own supporter, so two that are 3 rows apart reach a minimum of 2.
    // In the case of 40, 42 and 44 each has 3 supporters, and the lowest score, 3, decides for 40;
    // the better score at 10 has only itself.
    const Case cases[] = {
        {"empty", {}, 1, true, std::nullopt},
        {"3 rows apart support each other; the first keeps the tie", {{10, 5}, {13, 7}}, 2, false, 10},
        {"as many supporters and a lower score wins", {{10, 7}, {13, 5}}, 2, false, 13},
        {"5 rows apart do not support each other", {{10, 5}, {15, 7}}, 2, false, std::nullopt},
        {"most supporters win over a better score", {{10, 0.5}, {40, 3}, {42, 4}, {44, 5}}, 2, false, 40},
        {"a single strong candidate below 2", {{50, 1.5}}, 2, true, 50},
        {"a single at 2 is not enough", {{50, 2.0}}, 2, true, std::nullopt},
        {"no single without permission", {{50, 1.5}}, 2, false, std::nullopt},
        {"minimum support 1 takes a single", {{30, 9}}, 1, false, 30},
    };
    for (const Case& c : cases) {
        const auto voted = vq::scroll::voteScrollOffset(c.candidates, c.minimumSupport, c.allowLowScoreSingle);
        // Must stop the test on a mismatch, since the expected offset is read below whenever there
        // is a vote.
        ASSERT_EQ(voted.has_value(), c.offset.has_value()) << c.name;
        if (voted) {
            EXPECT_EQ(voted->offset, *c.offset) << c.name;
        }
    }
    // Counted are 10 itself and 14 and 6, exactly four rows away; 15 and 5 are five away and stay
    // out.
    EXPECT_EQ(vq::scroll::countSupporters({{10, 1}, {14, 1}, {6, 1}, {15, 1}, {5, 1}}, 10), 3);
}

TEST(VerifyScrollMatch, RefusesFewerThan16RowsOfOverlap)
{
    const vq::scroll::SampledFrame a = vq::scroll::sampleColumns(article().frame(100));
    // Of 600 rows, a move of 584 leaves 16 shared, the least that is accepted; 585 leaves 15. With
    // so thin an overlap the join stays at its bottom, depth 0.
    for (const auto& [moved, accepted] : {std::pair{584, true}, std::pair{585, false}}) {
        const vq::scroll::SampledFrame b = vq::scroll::sampleColumns(article().frame(100 + moved));
        const auto match = vq::scroll::verifyScrollMatch(moved, 600, a, b, 14.0);
        ASSERT_EQ(match.has_value(), accepted) << moved;
        if (match) {
            EXPECT_EQ(match->offset, moved);
            EXPECT_EQ(match->joinDepth, 0);
        }
    }
}

TEST(VerifyScrollMatch, PlacesTheJoinNearTheBottomOfALargeOverlap)
{
    const vq::scroll::SampledFrame a = vq::scroll::sampleColumns(article().frame(120));
    struct Case {
        int moved;
        int minimumDepth;
        int maximumDepth;
    };
    // The overlaps are 40, 300 and 500 rows. The smallest leaves no room to move the join up; the
    // larger two must place it 20 to 76 rows above the bottom, and the test fixes the range, not
    // the row.
    for (const Case c : {Case{560, 0, 0}, Case{300, 20, 76}, Case{100, 20, 76}}) {
        const auto match = vq::scroll::verifyScrollMatch(
            c.moved, 600, a, vq::scroll::sampleColumns(article().frame(120 + c.moved)), 14.0);
        ASSERT_TRUE(match) << c.moved;
        EXPECT_EQ(match->offset, c.moved);
        // Without bars both frames show the very same page rows in the overlap, so the difference
        // is exactly zero.
        EXPECT_EQ(match->meanDifference, 0.0);
        EXPECT_GE(match->joinDepth, c.minimumDepth) << c.moved;
        EXPECT_LE(match->joinDepth, c.maximumDepth) << c.moved;
    }
}

TEST(VerifyScrollMatch, RefinesANearbyOffsetAndRefusesAWrongOne)
{
    const vq::scroll::SampledFrame a = vq::scroll::sampleColumns(article().frame(0));
    const vq::scroll::SampledFrame b = vq::scroll::sampleColumns(article().frame(200));
    // Guesses 3 rows too low and 4 too high must both be pulled to 200. A guess 50 rows off lies
    // too far away to be corrected and is refused.
    EXPECT_EQ(vq::scroll::verifyScrollMatch(197, 600, a, b, 14.0)->offset, 200);
    EXPECT_EQ(vq::scroll::verifyScrollMatch(204, 600, a, b, 14.0)->offset, 200);
    EXPECT_FALSE(vq::scroll::verifyScrollMatch(150, 600, a, b, 14.0));
    EXPECT_FALSE(vq::scroll::verifyScrollMatch(200, 600, a, b, 0.0)); // nothing is below a tolerance of 0
}

TEST(FindScrollMatch, RefusesWhatCannotBeMatched)
{
    QImage white(800, 600, QImage::Format_RGB32);
    white.fill(Qt::white);
    QImage grey = white;
    grey.fill(qRgb(230, 230, 230));
    // Items repeat every 56 rows, so a scroll of 100 looks just like one of 100 - 56 = 44. No
    // pixel tells the two apart, and refusing is the only right answer.
    const ScrollView repeated{PageBuilder(800, 4).repeatedItems(30).build(), {}, {}, 600};
    const QImage frame = article().frame(0);

    struct Case {
        const char* name;
        QImage previous;
        QImage next;
    };
    // The frames that are too narrow or too low did move by 50 rows, so their size is what must
    // refuse them. A scroll of 620 passes the 600-row window entirely, leaving no common row.
    const Case cases[] = {
        {"different sizes", frame, frame.copy(0, 0, 800, 599)},
        {"narrower than 48", frame.copy(0, 0, 47, 600), article().frame(50).copy(0, 0, 47, 600)},
        {"lower than 96", frame.copy(0, 0, 800, 95), article().frame(50).copy(0, 0, 800, 95)},
        {"no movement", frame, frame},
        {"a single colour", white, grey},
        {"moved 3 rows", frame, article().frame(3)},
        {"nothing in common", frame, article().frame(620)},
        {"identical items all over", repeated.frame(0), repeated.frame(100)},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(vq::scroll::findScrollMatch(c.previous, c.next)) << c.name;
    }
    // Counterpart of the 3-row case above: 4 rows is the smallest scroll that is accepted.
    EXPECT_EQ(vq::scroll::findScrollMatch(frame, article().frame(4))->offset, 4);
}

TEST(FindScrollMatch, FindsFixedBarsWithContentOfTheirOwn)
{
    // The bars leave 600 - 60 - 44 = 496 page rows, of which 296 are still in view after the
    // scroll of 200.
    const ScrollView view{PageBuilder(800, 30).text(30).list(10).text(20).build(), fixedBar(800, 60, true, 31),
                          fixedBar(800, 44, false, 32), 600};
    const auto match = vq::scroll::findScrollMatch(view.frame(100), view.frame(300));
    ASSERT_TRUE(match);
    EXPECT_EQ(match->offset, 200);
    EXPECT_EQ(match->headerHeight, 60);
    EXPECT_EQ(match->footerHeight, 44);
}

TEST(FindScrollMatch, FlatBottomBandIsABarOnlyWhereItStandsApart)
{
    // The page ends in white space that the window shows in both frames.
    const ScrollView tail{PageBuilder(800, 40).text(30).flat(300).build(), {}, {}, 600};
    const auto blank = vq::scroll::findScrollMatch(tail.frame(tail.maxScroll() - 80), tail.frame(tail.maxScroll()));
    ASSERT_TRUE(blank);
    EXPECT_EQ(blank->offset, 80);
    EXPECT_EQ(blank->footerHeight, 0);

    // A plain grey bar under a white page stands apart from it.
    QImage grey(800, 36, QImage::Format_RGB32);
    grey.fill(qRgb(200, 200, 200));
    // The bar has no texture of its own; only its contrast with the white behind the text marks
    // where it begins.
    const ScrollView barred{PageBuilder(800, 41).flat(40).text(60).build(), {}, grey, 600};
    const auto bar = vq::scroll::findScrollMatch(barred.frame(20), barred.frame(220));
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->offset, 200);
    EXPECT_EQ(bar->footerHeight, 36);
}

} // namespace

namespace {

// Bars taller than the scroll: their flat rows look the same scrolled or not, and the page rows
// that scroll under the header are hidden. Every such distance is still found, with the bars.
TEST(FindScrollMatch, BarsTallerThanTheScrollAreFoundAndKept)
{
    // Only 400 - 130 - 110 = 160 page rows are visible, so the longest scroll, 120, leaves 40 in
    // common.
    const ScrollView view{PageBuilder(480, 5).text(20).picture(300).list(30).text(200).build(),
                          fixedBar(480, 130, true, 3), fixedBar(480, 110, false, 4), 400};
    for (const int distance : {8, 20, 64, 100, 120}) {
        const auto match = vq::scroll::findScrollMatch(view.frame(300), view.frame(300 + distance));
        ASSERT_TRUE(match) << distance;
        EXPECT_EQ(match->offset, distance);
        // A header reported taller than the bar is accepted, a shorter one is not, while the
        // footer must be exact.
        EXPECT_GE(match->headerHeight, 130) << distance;
        EXPECT_EQ(match->footerHeight, 110) << distance;
    }
}

} // namespace
