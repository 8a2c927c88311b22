// The tinted mask gives exactly the pixels QPainter gives for the colour filled and the mask drawn
// over it in DestinationIn, for every alpha and for opaque, translucent and clear colours.
#include "skin/TintedMask.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace vq::skin {
namespace {

QImage painted(const QImage& mask, const QColor& colour)
{
    QImage tinted(mask.size(), QImage::Format_ARGB32_Premultiplied);
    tinted.fill(colour);
    QPainter p(&tinted);
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    p.drawImage(0, 0, mask);
    return tinted;
}

TEST(TintedMask, MatchesThePaintedTintForEveryAlpha)
{
    QImage mask(256, 3, QImage::Format_Alpha8);
    for (int y = 0; y < mask.height(); ++y) {
        for (int x = 0; x < mask.width(); ++x) {
            mask.scanLine(y)[x] = uchar((x * (y + 1)) % 256);
        }
    }
    for (const QColor& colour : {QColor(0, 0, 0, 36), QColor(32, 35, 43, 61), QColor(255, 255, 255),
                                 QColor(68, 108, 240, 87), QColor(18, 22, 32, 0)}) {
        SCOPED_TRACE(colour.name(QColor::HexArgb).toStdString());
        const QImage tinted = tintedMask(mask, colour);
        ASSERT_EQ(tinted.format(), QImage::Format_ARGB32_Premultiplied);
        EXPECT_EQ(tinted, painted(mask, colour));
    }
}

} // namespace
} // namespace vq::skin
