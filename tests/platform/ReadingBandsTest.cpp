#include "platform/ReadingBands.h"

#include <gtest/gtest.h>

using namespace vq::platform;

namespace {

// A line of text 20 high at the given top, in the column at x.
QRect line(int top, int x = 10, int width = 300)
{
    return QRect(x, top, width, 20);
}

} // namespace

TEST(ReadingBands, CutBetweenRowsIntoBandsOfAboutEqualWork)
{
    const QRect page(0, 0, 800, 400);
    struct Case {
        const char* name;
        QList<QRect> lines;
        int bandCount;
        QList<QRect> bands;
    };
    const QList<Case> cases{
        {"no lines: the page", {}, 4, {page}},
        {"one band asked for", {line(10), line(50)}, 1, {page}},
        {"two lines, two bands cut half way through the gap",
         {line(10), line(50)},
         4,
         {QRect(0, 0, 800, 40), QRect(0, 40, 800, 360)}},
        {"four lines in two bands of two",
         {line(10), line(50), line(90), line(130)},
         2,
         {QRect(0, 0, 800, 80), QRect(0, 80, 800, 320)}},
        // Columns side by side whose lines overlap in height form one row: never cut through.
        {"two columns with staggered lines stay whole",
         {line(10), line(50), line(30, 400), line(140), line(150, 400)},
         3,
         {QRect(0, 0, 800, 105), QRect(0, 105, 800, 295)}},
        // Lines given out of order, one reaching past the page.
        {"unsorted lines, clipped to the page",
         {line(390), line(10), line(200)},
         3,
         {QRect(0, 0, 800, 115), QRect(0, 115, 800, 190), QRect(0, 305, 800, 95)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<QRect> bands = readingBands(c.lines, page, c.bandCount);
        EXPECT_EQ(bands, c.bands);
        // Whatever the cut, no line crosses a band's edge.
        for (const QRect& band : bands) {
            for (const QRect& l : c.lines) {
                const QRect inside = l.intersected(page);
                EXPECT_TRUE(!inside.intersects(band)
                            || band.contains(QRect(band.left(), inside.top(), 1, inside.height())));
            }
        }
    }
}

TEST(ReadingBands, ColumnsTileThePageAndAreCutIntoBandsInReadingOrder)
{
    const QRect page(0, 0, 1000, 400);
    // The left column (blocks 0, 2 and 3: the layout cut a line of it into pieces, listed last) and
    // the right one (block 1); neither a line nor a band may reach across the gap between them.
    const QList<QRect> blocks{QRect(10, 10, 300, 190), QRect(600, 10, 300, 300), QRect(10, 210, 60, 20),
                              QRect(100, 210, 250, 20)};
    const QList<QRect> columns{QRect(0, 0, 475, 400), QRect(475, 0, 525, 400)};
    EXPECT_EQ(pageColumns(blocks, page), columns);
    EXPECT_EQ(pageColumns({}, page), QList<QRect>{page});
    EXPECT_EQ(pageColumns({QRect(10, 10, 300, 100), QRect(200, 200, 300, 100)}, page), QList<QRect>{page});

    // Six lines on the left, two on the right: four areas go three to one.
    const QList<QRect> lines{line(10),  line(50),           line(90),      line(130),
                             line(170), line(210, 10, 340), line(20, 600), line(60, 600)};
    EXPECT_EQ(readingAreas(blocks, lines, page, 4),
              (QList<QRect>{QRect(0, 0, 475, 80), QRect(0, 80, 475, 80), QRect(0, 160, 475, 240), columns[1]}));
}

TEST(ReadingBands, TheAreasWithTheMostWorkComeFirst)
{
    // Two short lines, one long line (more work than both), none, two short lines again (a tie:
    // the order given).
    const QList<QRect> areas{QRect(0, 0, 500, 100), QRect(0, 100, 500, 100), QRect(0, 200, 500, 100),
                             QRect(0, 300, 500, 100)};
    const QList<QRect> lines{line(10, 10, 100), line(50, 10, 100), line(110, 10, 450), line(310, 10, 100),
                             line(350, 10, 100)};
    EXPECT_EQ(heaviestFirst(areas, lines), (QList<qsizetype>{1, 0, 3, 2}));
    EXPECT_TRUE(heaviestFirst({}, lines).isEmpty());
}

TEST(ReadingBands, AReadThatCutsAPageLineIntoPiecesIsSeen)
{
    // Two page lines, 30 px high; what an area's read gave for them.
    const QList<QRect> page{QRect(40, 100, 600, 30), QRect(40, 160, 400, 30)};
    struct Case {
        const char* what;
        QList<QRectF> read;
        bool split;
    };
    const QList<Case> cases{
        {"each line whole", {QRectF(40, 101, 590, 28), QRectF(40, 161, 380, 27)}, false},
        {"a line in three pieces",
         {QRectF(40, 101, 150, 28), QRectF(195, 101, 70, 28), QRectF(270, 102, 90, 26), QRectF(40, 161, 380, 27)},
         true},
        {"pieces of different lines", {QRectF(40, 101, 150, 28), QRectF(40, 161, 150, 28)}, false},
        {"nothing read", {}, false},
        {"pieces outside every page line", {QRectF(700, 20, 50, 20), QRectF(760, 20, 50, 20)}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(splitsALine(page, c.read), c.split) << c.what;
    }
}
