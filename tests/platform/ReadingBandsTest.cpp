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
                EXPECT_TRUE(!inside.intersects(band) || band.contains(QRect(band.left(), inside.top(), 1, inside.height())));
            }
        }
    }
}

TEST(ReadingBands, LinesReadBandByBandGoBackIntoTheirColumns)
{
    // Two columns read in two bands: band one gives left 1, right 1; band two left 2, right 2.
    // The layout cut the left column's second line into pieces that it listed last.
    const QList<QRect> blocks{QRect(0, 0, 300, 200), QRect(400, 0, 300, 400), QRect(10, 210, 60, 20),
                              QRect(100, 210, 150, 20)};
    const QList<QRectF> lines{QRectF(10, 10, 200, 20), QRectF(410, 10, 200, 20), QRectF(10, 210, 240, 20),
                              QRectF(410, 210, 200, 20), QRectF(10, 500, 50, 20)};
    // The last line lies in no block: it stays after the line before it.
    EXPECT_EQ(columnReadingOrder(lines, blocks), (QList<qsizetype>{0, 2, 1, 3, 4}));
    EXPECT_EQ(columnReadingOrder(lines, {}), (QList<qsizetype>{0, 1, 2, 3, 4}));
}
