// Whole captures over synthetic pages: frames cut at known scroll positions, matched one after
// the other as a capture does, joined by the strip store and compared with the page itself.
#include "SyntheticPage.h"

#include "scroll/ScrollMatcher.h"
#include "scroll/ScrollingSession.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vq::test::fixedBar;
using vq::test::PageBuilder;
using vq::test::ScrollView;

// The step must be positive, or the list of scroll positions would never reach the page end, and
// the page's largest scroll must not be a multiple of it, because the capture test asserts a short
// last scroll.
struct CorpusCase {
    std::string name;
    ScrollView view;
    int step; // rows per scroll; the last scroll is shorter, where the page ends
};

const std::vector<CorpusCase>& corpus()
{
    // Built once on first use, so references into the list stay valid. The distance sweep picks
    // cases 0, 1 and 5 by index; a case inserted before one of these would silently change what is
    // swept.
    static const std::vector<CorpusCase> cases = [] {
        std::vector<CorpusCase> c;
        c.push_back(
            {"article",
             {PageBuilder(800, 1).text(60).picture(300).text(40).flat(120).list(20).text(30).build(), {}, {}, 600},
             280});
        c.push_back({"app with title and tool bars",
                     {PageBuilder(800, 2).list(30).text(30).picture(200).list(12).build(), fixedBar(800, 60, true, 3),
                      fixedBar(800, 48, false, 4), 600},
                     250});
        // The window shows 600 - 52 = 548 page rows and a scroll of 230 leaves 318 shared, more
        // than the longest run of identical items (4 x 56 = 224), so the overlap holds other rows
        // to decide the offset.
        c.push_back({"identical items between other content",
                     {PageBuilder(800, 5)
                          .text(12)
                          .repeatedItems(3)
                          .list(4)
                          .repeatedItems(3)
                          .text(8)
                          .repeatedItems(4)
                          .list(6)
                          .text(6)
                          .build(),
                      fixedBar(800, 52, true, 6),
                      {},
                      600},
                     230});
        c.push_back({"small window", {PageBuilder(320, 8).text(40).list(10).build(), {}, {}, 200}, 70});
        c.push_back({"low window", {PageBuilder(300, 9).text(50).build(), {}, {}, 120}, 40});
        c.push_back({"wide window with a tool bar",
                     {PageBuilder(1280, 10).text(40).picture(400).list(20).text(20).build(),
                      {},
                      fixedBar(1280, 40, false, 11),
                      720},
                     400});
        return c;
    }();
    return cases;
}

// Adds the step until the page end and clamps the last position to it. The article has 4400 rows
// behind a 600-row window: 0, 280 and so on to 3640, then 3800, a last scroll of 160.
std::vector<int> scrollPositions(const ScrollView& view, int step)
{
    std::vector<int> positions{0};
    while (positions.back() < view.maxScroll()) {
        positions.push_back(std::min(positions.back() + step, view.maxScroll()));
    }
    return positions;
}

TEST(ScrollCorpus, CaptureComposesThePage)
{
    for (const CorpusCase& c : corpus()) {
        SCOPED_TRACE(c.name);
        const std::vector<int> positions = scrollPositions(c.view, c.step);
        ASSERT_NE((positions.back() - positions.front()) % c.step, 0) << "the last scroll should be short";

        QImage previous = c.view.frame(0);
        vq::scroll::Session store(previous, 32'000);
        for (std::size_t i = 1; i < positions.size(); ++i) {
            const QImage next = c.view.frame(positions[i]);
            // Matched against the frame before it, not against the joined image, so the expected
            // offset is the difference of two neighbouring positions.
            const auto match = vq::scroll::findScrollMatch(previous, next);
            ASSERT_TRUE(match) << "scroll " << i;
            EXPECT_EQ(match->offset, positions[i] - positions[i - 1]) << "scroll " << i;
            EXPECT_FALSE(store.append(next, *match));
            previous = next;
        }
        EXPECT_EQ(store.frames(), int(positions.size()));
        // QImage compares images of different formats as unequal, and compose returns
        // premultiplied RGBA while the page is RGB32.
        const QImage composed = store.compose().convertToFormat(QImage::Format_RGB32);
        EXPECT_TRUE(composed == c.view.longImage(positions.back()));
    }
}

// Every scroll distance from 3 rows to a whole window: the answer is the exact distance or
// nothing, never a wrong one, and the distances a capture scrolls by are all found.
TEST(ScrollCorpus, EveryDistanceIsFoundExactlyOrRefused)
{
    // Distances inside the inclusive range must be found. Outside it a refusal passes too, but an
    // offset that is returned must still be exact.
    struct Sweep {
        std::size_t view;
        int from;
        int alwaysFoundFrom;
        int alwaysFoundTo;
    };
    for (const Sweep sweep : {Sweep{0, 137, 4, 484}, Sweep{1, 300, 95, 420}, Sweep{5, 137, 110, 580}}) {
        const CorpusCase& c = corpus()[sweep.view];
        SCOPED_TRACE(c.name);
        const QImage previous = c.view.frame(sweep.from);
        // Stops one row short of a whole body, where the two frames would share no page row, or
        // earlier at the page end.
        for (int distance = 3; distance < c.view.bodyRows() && sweep.from + distance <= c.view.maxScroll();
             ++distance) {
            const auto match = vq::scroll::findScrollMatch(previous, c.view.frame(sweep.from + distance));
            if (match) {
                EXPECT_EQ(match->offset, distance);
            } else {
                EXPECT_FALSE(distance >= sweep.alwaysFoundFrom && distance <= sweep.alwaysFoundTo)
                    << distance << " refused";
            }
        }
    }
    // Fewer than 4 rows is never a scroll.
    EXPECT_FALSE(vq::scroll::findScrollMatch(corpus()[0].view.frame(137), corpus()[0].view.frame(140)));
}

} // namespace
