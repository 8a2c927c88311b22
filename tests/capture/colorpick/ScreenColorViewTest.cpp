// The screen colour picker's view reads the pixel of the display's still under the pointer, on
// displays of any scale, up to the last row and column.
#include "capture/colorpick/ScreenColorView.h"
#include "inspection/ColorLoupe.h"

#include <gtest/gtest.h>

#include <QImage>

using namespace vq;
using namespace vq::capture;

namespace {

// A still whose every pixel has its own colour: red = x, green = y.
QImage numberedStill(int width, int height)
{
    // Opaque pixels have the same value premultiplied or not, so the colours read back unchanged.
    // Width and height must stay at 256 or less: qRgb keeps 8 bits per channel, so column 256
    // would look like column 0.
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.setPixel(x, y, qRgb(x, y, 7));
        }
    }
    return image;
}

TEST(ScreenColorView, ReadsThePixelUnderThePointerUpToTheLastRowAndColumn)
{
    struct Case {
        const char* what;
        double scale;
        QPointF point;
        int x, y;
    };
    // The expected pixel is the point times the scale, rounded down: at 1.25 the point (159.9,
    // 79.9) gives (199.875, 99.875), pixel (199, 99), where rounding to nearest would leave the
    // 200 x 100 still.
    const Case cases[] = {
        {"the first pixel", 1, {0, 0}, 0, 0},
        {"the bottom-right pixel", 1, {199.5, 99.5}, 199, 99},
        {"at scale 2, a whole point", 2, {10, 20}, 20, 40},
        {"at scale 2, the second pixel of a point", 2, {10.5, 20.5}, 21, 41},
        {"at scale 2, the bottom-right pixel", 2, {99.75, 49.75}, 199, 99},
        {"at scale 1.25, the bottom-right pixel", 1.25, {159.9, 79.9}, 199, 99},
    };
    const QImage still = numberedStill(200, 100);
    auto sampler = std::make_shared<const inspection::PixelSampler>(inspection::PixelSampler::fromImage(still));
    for (const Case& c : cases) {
        ScreenColorView view(sampler, still, QSizeF(200 / c.scale, 100 / c.scale));
        view.updateLoupe(c.point);
        ASSERT_TRUE(view.selected()) << c.what;
        EXPECT_EQ(view.selected()->hexString(), inspection::SampleColor::fromRGBA(c.x, c.y, 7, 255).hexString())
            << c.what;
        EXPECT_FALSE(view.loupe()->isHidden()) << c.what;
    }
}

TEST(ScreenColorView, APointOffTheStillHidesTheLoupeAndSelectsNothing)
{
    const QImage still = numberedStill(20, 10);
    ScreenColorView view(std::make_shared<const inspection::PixelSampler>(inspection::PixelSampler::fromImage(still)),
                         still, QSizeF(20, 10));
    // Selecting a pixel first shows that leaving the still clears an earlier selection. The last
    // column is 19, so x = 20 is already outside.
    view.updateLoupe({5, 5});
    ASSERT_TRUE(view.selected());
    view.updateLoupe({20, 5});
    EXPECT_FALSE(view.selected());
    EXPECT_TRUE(view.loupe()->isHidden());
    // Cutting -0.5 off towards zero would give row 0, so a point just above the still must not
    // count as its first row.
    view.updateLoupe({5, -0.5});
    EXPECT_FALSE(view.selected());
}

} // namespace
