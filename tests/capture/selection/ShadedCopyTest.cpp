#include "capture/selection/ShadedCopy.h"

#include <QPainter>

#include <gtest/gtest.h>

using namespace vq::capture;

// Every channel value under both shades the overlay uses (and none, and all), on rows whose
// widths leave a tail after the four-pixel steps, from and to images with padded rows: the same
// pixels as QPainter's copy of the picture with the shade filled over it.
TEST(ShadedCopy, EqualsQPainterShadingAPictureForEveryChannelValue)
{
    for (const int width : {256, 259, 3}) {
        QImage picture(width, 256, QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < width; ++x) {
                picture.setPixel(x, y, qRgb((x + y) % 256, (x * 7 + y) % 256, (255 - x + y * 3) % 256));
            }
        }
        for (const int alpha : {87, 51, 0, 255}) {
            QImage expected = picture.copy();
            {
                QPainter p(&expected);
                p.fillRect(expected.rect(), QColor(0, 0, 0, alpha));
            }
            QImage shaded(width + 5, 256, QImage::Format_RGB32); // a wider target: its own stride
            shaded.fill(Qt::magenta);
            copyShaded(shaded.bits(), shaded.bytesPerLine(), picture.constBits(), picture.bytesPerLine(), width,
                       picture.height(), alpha);
            EXPECT_TRUE(shaded.copy(0, 0, width, 256) == expected) << "width " << width << ", alpha " << alpha;
            EXPECT_EQ(shaded.pixel(width, 7), QColor(Qt::magenta).rgb()) << "written past the width";
        }
    }
}
