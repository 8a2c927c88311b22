#include "ScreenFixture.h"

#include <gtest/gtest.h>

namespace {

using vq::inspection::EdgeCandidate;
using vq::inspection::PixelBox;
using vq::inspection::RulerBoxDetector;
using vq::test::ScreenFixture;

// An outlined box filled with a left-to-right gradient, like a picture or a banner: the quick
// scan cannot grow across it, so only the full search finds it.
ScreenFixture gradientBox(const QRect& outline, int width = 400, int height = 300)
{
    ScreenFixture fixture(width, height, QColor(40, 40, 40));
    for (int x = outline.left(); x <= outline.right(); ++x) {
        const int g = 60 + (x - outline.left()) * 150 / outline.width();
        fixture.fill(QRect(x, outline.top(), 1, outline.height()), QColor(g, g, 255 - g));
    }
    fixture.outline(outline, QColor(200, 200, 200));
    return fixture;
}

TEST(BoxCandidateSearch, FindsBoxesTheQuickScanCannotGrow)
{
    struct Case {
        const char* name;
        QSize outline; // at (100, 80)
        std::optional<PixelBox> expected;
    };
    const Case cases[] = {
        {"119 px wide: its box would be under 120 px", {119, 77}, std::nullopt},
        {"120 px wide", {120, 77}, PixelBox{99, 80, 218, 155}},
        {"121 px wide", {121, 77}, PixelBox{100, 80, 219, 155}},
        {"76 px high: its sides trace to 74 px and are not kept", {121, 76}, std::nullopt},
    };
    for (const Case& c : cases) {
        const QRect outline(QPoint(100, 80), c.outline);
        const RulerBoxDetector d = gradientBox(outline).detector();
        const QPoint seed = outline.center();
        EXPECT_EQ(d.searchBoxCandidates(seed.x(), seed.y(), 0, 399, 0, 299), c.expected) << c.name;
    }
    // detect falls back on the search when the quick box has weak sides.
    const RulerBoxDetector d = gradientBox(QRect(100, 80, 121, 77)).detector();
    EXPECT_EQ(d.quickScanBox(160, 118, 0, 399, 0, 299), (PixelBox{147, 81, 173, 155}));
    EXPECT_EQ(d.detect(QPointF(160, 118)), QRectF(100, 80, 120, 76));
}

TEST(BoxCandidateSearch, RegionsUnder140By90FindNothing)
{
    const RulerBoxDetector d = gradientBox(QRect(100, 80, 121, 77)).detector();
    const PixelBox box{100, 80, 219, 155};
    struct Case {
        int minX, maxX, minY, maxY;
        std::optional<PixelBox> expected;
    };
    const Case cases[] = {
        {90, 229, 0, 299, box}, // 140 x 300
        {90, 228, 0, 299, std::nullopt}, // 139 x 300
        {0, 399, 70, 159, box}, // 400 x 90
        {0, 399, 70, 158, std::nullopt}, // 400 x 89
    };
    for (const Case& c : cases) {
        EXPECT_EQ(d.searchBoxCandidates(160, 118, c.minX, c.maxX, c.minY, c.maxY), c.expected)
            << c.minX << "..." << c.maxX << " x " << c.minY << "..." << c.maxY;
    }
}

TEST(BoxCandidateSearch, EqualScoresGoToTheBoxVisitedFirst)
{
    // A tall gradient box: its sides give left positions 99 and 100 and right ones 219 and 220.
    // (100, 219) is 120 x 482, under the 1 : 4 shape limit; (99, 219) and (100, 220) score
    // exactly alike. Positions are visited in ascending order, so the smaller left side wins.
    const RulerBoxDetector d = gradientBox(QRect(100, 50, 121, 483), 400, 600).detector();
    EXPECT_EQ(d.searchBoxCandidates(160, 290, 0, 399, 0, 599), (PixelBox{99, 50, 219, 531}));
}

TEST(BoxCandidateSearch, PickEdgeCandidatesMergesRanksAndCaps)
{
    struct Case {
        const char* name;
        std::vector<EdgeCandidate> candidates;
        std::vector<int> extras;
        std::vector<int> expected;
    };
    std::vector<EdgeCandidate> ten;
    for (int p = 90; p >= 0; p -= 10) {
        ten.push_back({p, double(p), p}); // further away scores higher
    }
    const Case cases[] = {
        {"4 px apart merge into the stronger", {{10, 5, 3}, {14, 6, 1}}, {}, {14, 500}},
        {"the earlier stays on equal scores", {{14, 5, 1}, {10, 5, 3}}, {}, {10, 500}},
        {"5 px apart both stay", {{10, 5, 3}, {15, 6, 1}}, {}, {10, 15, 500}},
        {"a run of stronger neighbours drifts", {{10, 1, 0}, {13, 2, 0}, {16, 3, 0}, {19, 4, 0}}, {}, {19, 500}},
        {"a run of equal neighbours does not", {{10, 1, 0}, {13, 1, 0}, {16, 1, 0}, {19, 1, 0}}, {}, {10, 16, 500}},
        {"six strongest, then the two nearest, while at most 7 are held",
         ten,
         {},
         {0, 10, 40, 50, 60, 70, 80, 90, 500}},
        {"extras first crowd out the weaker and the nearest",
         ten,
         {1000, 1001, 1002},
         {50, 60, 70, 80, 90, 500, 1000, 1001, 1002}},
        {"positions are held once", {{20, 1, 1}}, {20, 500, 20}, {20, 500}},
        {"the bound is always there", {}, {}, {500}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(vq::inspection::pickEdgeCandidates(c.candidates, c.extras, 500), c.expected) << c.name;
    }
}

TEST(BoxCandidateSearch, EdgeScoreRule)
{
    struct Case {
        std::array<int, 4> in24ths;
        bool expected;
    };
    const Case cases[] = {
        {{6, 20, 20, 20}, true}, // three nearly complete, mean 0.6875
        {{20, 20, 6, 20}, true}, // in any order
        {{6, 18, 18, 18}, false}, // mean 0.625
        {{5, 24, 24, 24}, false}, // smallest under 0.24
        {{11, 17, 17, 17}, true}, // all fairly complete, mean 0.6458
        {{11, 16, 16, 16}, false}, // mean 0.6146
        {{10, 24, 24, 24}, true}, // second rule
        {{24, 24, 24, 0}, false},
    };
    for (const Case& c : cases) {
        std::array<double, 4> scores{};
        for (int i = 0; i < 4; ++i) {
            scores[i] = c.in24ths[i] / 24.0;
        }
        EXPECT_EQ(vq::inspection::edgeScoresFormBox(scores), c.expected)
            << c.in24ths[0] << " " << c.in24ths[1] << " " << c.in24ths[2] << " " << c.in24ths[3];
    }
}

} // namespace
