// Reading colours and neighbourhoods from a still, and where the loupes go.
#include "foundation/PirkError.h"
#include "inspection/ColorLoupe.h"
#include "inspection/PixelSampler.h"

#include <gtest/gtest.h>

using namespace vq;
using namespace vq::inspection;

namespace {

// A sampler over the given premultiplied RGBA bytes, one row.
PixelSampler row(std::initializer_list<int> bytes)
{
    // Four bytes make one pixel, so the list length should be a multiple of four: the division
    // drops a remainder, which would be stored but not counted in the width.
    PixelSampler s;
    s.width = qint64(bytes.size() / 4);
    s.height = 1;
    for (int b : bytes) {
        s.pixels.append(char(b));
    }
    return s;
}

TEST(PixelSampler, UnpremultipliesAndLimitsEachChannel)
{
    // A channel is multiplied by 255 and divided by alpha, then rounded: 64 at alpha 128 gives
    // 127.5, so 128, and 50 at 200 gives 63.75, so 64. In the third pixel 255 exceeds its alpha
    // and would give 508, hence the limit.
    const PixelSampler s = row({64, 0, 0, 128, 100, 50, 0, 200, 255, 0, 0, 128, 1, 1, 1, 1, 90, 80, 70, 0});
    EXPECT_EQ(s.color(0, 0), SampleColor::fromRGBA(128, 0, 0, 128));
    EXPECT_EQ(s.color(1, 0), SampleColor::fromRGBA(128, 64, 0, 200));
    EXPECT_EQ(s.color(2, 0), SampleColor::fromRGBA(255, 0, 0, 128));
    EXPECT_EQ(s.color(3, 0), SampleColor::fromRGBA(255, 255, 255, 1));
    EXPECT_EQ(s.color(4, 0), SampleColor{0}); // transparent, whatever the colour bytes hold
}

TEST(PixelSampler, PointsOutsideTheImageReadNothing)
{
    const PixelSampler s = row({1, 2, 3, 255, 4, 5, 6, 255});
    // Truncating -0.5 toward zero would wrongly read column 0.
    EXPECT_FALSE(s.color(-0.5, 0));
    EXPECT_EQ(s.color(2 - 0.01, 0), SampleColor::fromRGBA(4, 5, 6));
    EXPECT_FALSE(s.color(2, 0));
    EXPECT_FALSE(s.color(0, 1));
    EXPECT_FALSE(s.color(std::nan(""), 0));
}

TEST(PixelSampler, BuildsFromAnImageInRGBAOrderAndRefusesAnEmptyOne)
{
    QImage image(3, 2, QImage::Format_ARGB32);
    image.fill(QColor(255, 128, 0));
    image.setPixelColor(2, 1, QColor(10, 20, 30));
    const PixelSampler s = PixelSampler::fromImage(image);
    // Rows are packed without padding, 24 bytes here.
    EXPECT_EQ(s.pixels.size(), 3 * 2 * 4);
    EXPECT_EQ(s.color(0.5, 0.5)->hexString(), QStringLiteral("#FF8000"));
    EXPECT_EQ(s.color(2.9, 1.9)->hexString(), QStringLiteral("#0A141E"));
    EXPECT_THROW(PixelSampler::fromImage(QImage()), foundation::PirkError);
}

TEST(PixelSampler, TheNeighbourhoodRepeatsTheEdges)
{
    QImage image(5, 5, QImage::Format_ARGB32);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 5; ++x) {
            // Red holds ten times the column and green ten times the row, so a grid pixel tells
            // where it was read.
            image.setPixelColor(x, y, QColor(x * 10, y * 10, 0));
        }
    }
    const PixelSampler s = PixelSampler::fromImage(image);
    const QImage grid = s.grid(0, 0);
    ASSERT_EQ(grid.size(), QSize(7, 7));
    // Rows from image rows 0, 0, 0, 0, 1, 2, 3; columns likewise.
    const int rows[] = {0, 0, 0, 0, 1, 2, 3};
    for (int r = 0; r < 7; ++r) {
        EXPECT_EQ(grid.pixelColor(3, r).green(), rows[r] * 10) << "row " << r;
        EXPECT_EQ(grid.pixelColor(r, 3).red(), rows[r] * 10) << "column " << r;
    }
    // The image's pixel is never set, so only the grid size is checked.
    const PixelSampler one = PixelSampler::fromImage(QImage(1, 1, QImage::Format_ARGB32));
    EXPECT_EQ(one.grid(0, 0).size(), QSize(7, 7));
}

TEST(ColorLoupe, FitsItsAreaWithinItsDesignSize)
{
    // The design size is 148 by 184: a width of 74 gives 0.5, spare room never enlarges beyond 1,
    // and tiny areas stop at 0.1.
    EXPECT_DOUBLE_EQ(colorLoupeScale(300, 400), 1);
    EXPECT_DOUBLE_EQ(colorLoupeScale(74, 400), 0.5);
    EXPECT_DOUBLE_EQ(colorLoupeScale(10, 10), 0.1);
    ColorLoupe loupe;
    loupe.fitSize(74, 400);
    EXPECT_EQ(loupe.size(), QSize(74, 92));
}

TEST(ColorLoupe, ScreenPlacementFlipsNearTheEdgesAndKeepsEightPointsInside)
{
    // The loupe sits 18 from the pointer. At x = 950 it would end at 1116, so it flips to 784. On
    // the 150 by 190 screen it cannot keep both margins, and the left and top ones win.
    const QSizeF loupe(148, 184), screen(1000, 800);
    EXPECT_EQ(screenLoupeOrigin({100, 100}, loupe, screen), QPointF(118, 118));
    EXPECT_EQ(screenLoupeOrigin({950, 100}, loupe, screen), QPointF(950 - 18 - 148, 118)); // left of it
    EXPECT_EQ(screenLoupeOrigin({100, 700}, loupe, screen), QPointF(118, 700 - 18 - 184)); // above it
    EXPECT_EQ(screenLoupeOrigin({999, 799}, loupe, QSizeF(150, 190)), QPointF(8, 8)); // cornered
}

TEST(ColorLoupe, EditorPlacementStaysInsideTheViewport)
{
    const QRectF area(16, 52, 600, 400);
    EXPECT_EQ(editorLoupeOrigin({100, 100}, {148, 184}, area), QPointF(118, 118));
    EXPECT_EQ(editorLoupeOrigin({600, 440}, {148, 184}, area), QPointF(600 - 18 - 148, 440 - 18 - 184));
    // The area is smaller than the loupe, so the origin stays 4 inside its top left corner, half
    // the margin used on the screen.
    EXPECT_EQ(editorLoupeOrigin({20, 60}, {148, 184}, QRectF(16, 52, 100, 100)), QPointF(20, 56));
}

} // namespace
