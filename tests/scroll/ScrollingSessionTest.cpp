#include "scroll/ScrollingSession.h"

#include "foundation/PirkError.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace {

using vq::scroll::ScrollMatch;
using vq::scroll::Session;

// A frame whose every row tells where it came from: red = frame number, green and blue = row.
QImage codedFrame(int frameNumber, int width = 300, int height = 900)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        std::fill(line, line + width, qRgb(frameNumber, y >> 8, y & 0xff));
    }
    return image;
}

// (frame number, row) of row y of a composed image.
std::pair<int, int> origin(const QImage& image, int y)
{
    const QRgb pixel = image.pixel(image.width() - 1, y);
    return {qRed(pixel), (qGreen(pixel) << 8) | qBlue(pixel)};
}

// Checks that rows [from, from + count) of image are rows [frameRow, ...) of frame frameNumber.
void expectRows(const QImage& image, int from, int count, int frameNumber, int frameRow)
{
    for (int i = 0; i < count; ++i) {
        ASSERT_EQ(origin(image, from + i), std::make_pair(frameNumber, frameRow + i)) << "row " << from + i;
    }
}

ScrollMatch shift(int offset, int header = 0, int footer = 0, int joinDepth = 0)
{
    return ScrollMatch{offset, header, footer, 0.0, joinDepth};
}

struct Fields {
    int width, maxHeight, strips, bodyHeight, footerHeight, lastFooterHeight, frames;
    bool hasFooter, truncated;
    friend bool operator==(const Fields&, const Fields&) = default;
};

Fields fields(const Session& s)
{
    return {s.width(),
            s.maxHeight(),
            int(s.strips().size()),
            s.bodyHeight(),
            s.currentFooterHeight(),
            s.lastFooterHeight(),
            s.frames(),
            s.currentFooter().has_value(),
            s.truncated()};
}

void expectInvalidRegion(const std::function<void()>& action)
{
    try {
        action();
        ADD_FAILURE() << "no error";
    } catch (const vq::foundation::PirkError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("拼接区域无效"));
    }
}

TEST(ScrollingSession, HeightLimitFollowsTheWidth)
{
    struct Case {
        int width, height, limit, maxHeight;
    };
    const Case cases[] = {
        {1500, 900, 32'000, 32'000},    {4000, 900, 32'000, 24'000}, // 96,000,000 / 4000
        {2000, 900, 32'000, 32'000},    {300, 900, 500, 500}, // the limit is the ceiling
        {5000, 20'000, 32'000, 20'000}, // never below the first frame
    };
    for (const Case& c : cases) {
        const Session store(QImage(c.width, c.height, QImage::Format_RGB32), c.limit);
        EXPECT_EQ(store.maxHeight(), c.maxHeight) << c.width << "x" << c.height;
        EXPECT_EQ(store.bodyHeight(), c.height);
        EXPECT_EQ(store.frames(), 1);
    }
}

TEST(ScrollingSession, FrameOfAnotherWidthChangesNothing)
{
    Session store(codedFrame(1), 32'000);
    store.append(codedFrame(2), shift(100, 0, 40));
    const Fields before = fields(store);
    expectInvalidRegion([&] { store.append(codedFrame(3, 298), shift(100, 0, 40)); });
    EXPECT_EQ(fields(store), before);
}

TEST(ScrollingSession, FirstFooterIsCutAndDrawnOnceAtTheBottom)
{
    Session store(codedFrame(1), 32'000);
    EXPECT_FALSE(store.append(codedFrame(2), shift(100, 0, 40)));

    ASSERT_EQ(store.strips().size(), 2);
    EXPECT_EQ(store.strips()[0].height(), 860);
    EXPECT_EQ(store.strips()[1].height(), 100);
    EXPECT_EQ(store.bodyHeight(), 960);
    EXPECT_EQ(store.currentFooterHeight(), 40);
    EXPECT_EQ(store.frames(), 2);

    const QImage image = store.compose();
    ASSERT_EQ(image.height(), 1000);
    EXPECT_EQ(image.format(), QImage::Format_RGBA8888_Premultiplied);
    expectRows(image, 0, 860, 1, 0);
    expectRows(image, 860, 100, 2, 760);
    expectRows(image, 960, 40, 2, 860);
}

TEST(ScrollingSession, SteadyScrollingGrowsByTheOffsetWithTheJoinInAQuietRow)
{
    Session store(codedFrame(1), 32'000);
    for (int frame = 2; frame <= 6; ++frame) {
        store.append(codedFrame(frame), shift(150, 50, 30, 40));
    }
    // Frame 1 keeps its header; every append re-takes the 40 trimmed rows from the newer frame.
    EXPECT_EQ(store.bodyHeight(), 870 + 5 * 150);
    const QImage image = store.compose();
    ASSERT_EQ(image.height(), 870 + 5 * 150 + 30);
    expectRows(image, 0, 830, 1, 0);
    for (int frame = 2; frame <= 5; ++frame) {
        expectRows(image, 830 + (frame - 2) * 150, 150, frame, 680);
    }
    expectRows(image, 830 + 4 * 150, 190, 6, 680); // the last frame keeps its trimmed rows
    expectRows(image, 1620, 30, 6, 870);

    // Composing for delivery gives the same image and lets the strips go.
    EXPECT_EQ(store.takeComposed(), image);
    EXPECT_TRUE(store.strips().isEmpty());
    EXPECT_FALSE(store.currentFooter());
}

// Frames arrive in whatever format the grab gives; the long image holds the same pixels as
// premultiplied RGBA, translucent ones included. 67 columns: rows are converted in runs of
// four pixels, and the three left over take the other path.
TEST(ScrollingSession, ComposeKeepsThePixelsOfEveryFrameFormat)
{
    QImage translucent(67, 120, QImage::Format_ARGB32);
    for (int y = 0; y < 120; ++y) {
        for (int x = 0; x < 67; ++x) {
            translucent.setPixel(x, y, qRgba(x * 3, y * 2, (x + y) % 256, 255 - y));
        }
    }
    for (const QImage::Format format :
         {QImage::Format_RGB32, QImage::Format_ARGB32, QImage::Format_ARGB32_Premultiplied, QImage::Format_RGBA8888,
          QImage::Format_RGBA8888_Premultiplied, QImage::Format_RGBX8888, QImage::Format_RGB888}) {
        const QImage frame = translucent.convertToFormat(format);
        Session store(frame, 32'000);
        store.append(frame, shift(30, 0, 10));
        const QImage expected = frame.convertToFormat(QImage::Format_RGBA8888_Premultiplied);

        const QImage image = store.compose();
        ASSERT_EQ(image.height(), 150) << format;
        EXPECT_EQ(image.copy(0, 0, 67, 110), expected.copy(0, 0, 67, 110)) << format;
        EXPECT_EQ(image.copy(0, 110, 67, 30), expected.copy(0, 80, 67, 30)) << format;
        EXPECT_EQ(image.copy(0, 140, 67, 10), expected.copy(0, 110, 67, 10)) << format;
    }
}

TEST(ScrollingSession, JoinTrimStopsAtEightRowsAndAtTheHeader)
{
    Session store(codedFrame(1), 32'000);
    store.append(codedFrame(2), shift(20));
    ASSERT_EQ(store.strips().last().height(), 20);

    store.append(codedFrame(3), shift(100, 0, 0, 30)); // trims 12: the 20-row strip keeps 8
    EXPECT_EQ(store.strips()[1].height(), 8);
    EXPECT_EQ(store.strips()[2].height(), 112);
    EXPECT_EQ(store.bodyHeight(), 1020);
    expectRows(store.compose(), 908, 112, 3, 788);

    // Trimming 32 rows (all but 8 of the last strip) would start the new rows at
    // 900 - 32 - 40 = 828, inside the 850-row header: the join stays at the bottom.
    Session headed(codedFrame(1), 32'000);
    headed.append(codedFrame(2), shift(40, 850, 0, 0));
    headed.append(codedFrame(3), shift(40, 850, 0, 300));
    EXPECT_EQ(headed.strips().last().height(), 40);
    EXPECT_EQ(headed.strips()[1].height(), 40);
}

TEST(ScrollingSession, StopsAtTheHeightLimit)
{
    Session store(codedFrame(1), 1'050); // room for 150 rows below the first frame
    EXPECT_FALSE(store.append(codedFrame(2), shift(100)));
    EXPECT_TRUE(store.append(codedFrame(3), shift(100))); // 50 of 100 new rows fit
    EXPECT_TRUE(store.truncated());
    EXPECT_EQ(store.bodyHeight(), 1'050);
    EXPECT_EQ(store.frames(), 3);
    expectRows(store.compose(), 1'000, 50, 3, 800);

    const Fields full = fields(store);
    EXPECT_TRUE(store.append(codedFrame(4), shift(100))); // no room at all: nothing changes
    EXPECT_EQ(fields(store), full);
}

TEST(ScrollingSession, FrameWithoutNewRowsOnlyRenewsTheFooter)
{
    Session store(codedFrame(1), 32'000);
    store.append(codedFrame(2), shift(100, 0, 40));
    const int body = store.bodyHeight();
    // A header reaching down to the footer leaves no new rows.
    EXPECT_FALSE(store.append(codedFrame(3), shift(100, 870, 40)));
    EXPECT_EQ(store.bodyHeight(), body);
    EXPECT_EQ(store.frames(), 2);
    expectRows(store.compose(), body, 40, 3, 860);
}

// Without new rows the first frame stays the only contributor; its footer must not be cut twice.
TEST(ScrollingSession, FirstFrameFooterIsCutOnlyOnce)
{
    Session store(codedFrame(1), 32'000);
    EXPECT_FALSE(store.append(codedFrame(2), shift(100, 870, 40)));
    ASSERT_EQ(store.frames(), 1);
    store.append(codedFrame(3), shift(100, 0, 40));

    const QImage image = store.compose();
    ASSERT_EQ(image.height(), 1000);
    expectRows(image, 0, 860, 1, 0);
    expectRows(image, 860, 100, 3, 760);
}

TEST(ScrollingSession, FirstFooterThatLeavesNoBodyIsRefused)
{
    Session store(codedFrame(1, 300, 100), 32'000);
    const Fields before = fields(store);
    expectInvalidRegion([&] { store.append(codedFrame(2, 300, 100), shift(10, 0, 100)); });
    EXPECT_EQ(fields(store), before);
}

TEST(ScrollingSession, ComposeOfTheFirstFrameAloneIsThatFrame)
{
    const QImage first = codedFrame(1);
    const Session store(first, 32'000);
    EXPECT_EQ(store.compose().cacheKey(), first.cacheKey());
}

TEST(ScrollingSession, ComposeAfterResetFails)
{
    Session store(codedFrame(1), 32'000);
    store.append(codedFrame(2), shift(100));
    store.reset();
    EXPECT_TRUE(store.strips().isEmpty());
    EXPECT_EQ(store.bodyHeight(), 0);
    EXPECT_EQ(store.frames(), 2);
    try {
        store.compose();
        ADD_FAILURE() << "composed an empty store";
    } catch (const vq::foundation::PirkError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("图片过大或无法分配内存"));
    }
    // With the strips gone a first-frame footer has nothing to be cut from.
    Session fresh(codedFrame(1), 32'000);
    fresh.reset();
    expectInvalidRegion([&] { fresh.append(codedFrame(2), shift(100, 0, 40)); });
}

// Strips own copies of their rows only: the store holds no more pixels than the long image, and
// no strip keeps a later frame alive.
TEST(ScrollingSession, StripsHoldOnlyTheirOwnRows)
{
    Session store(codedFrame(1), 32'000);
    for (int frame = 2; frame <= 40; ++frame) {
        const QImage next = codedFrame(frame);
        store.append(next, shift(120, 0, 30, 20));
        const QImage& strip = store.strips().last();
        const uchar* begin = next.constBits();
        EXPECT_TRUE(strip.constBits() < begin || strip.constBits() >= begin + next.sizeInBytes());
    }
    qsizetype bytes = 0;
    for (const QImage& strip : store.strips()) {
        EXPECT_EQ(strip.width(), store.width());
        bytes += strip.sizeInBytes();
    }
    EXPECT_EQ(bytes, qsizetype(store.bodyHeight()) * store.width() * 4);
}

// Taller than the raster engine's 32,767 rows: compose copies rows instead of painting.
TEST(ScrollingSession, ComposesBeyondThePainterRange)
{
    Session store(codedFrame(1, 100, 900), 40'000);
    while (!store.append(codedFrame(2, 100, 900), shift(800))) {
    }
    const QImage image = store.compose();
    ASSERT_EQ(image.height(), 40'000);
    // 48 strips of 800 rows, then the last 700 of the 800 new rows (frame rows 100 to 799).
    expectRows(image, 39'990, 10, 2, 790);
}

} // namespace
