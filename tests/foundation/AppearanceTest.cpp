/*
 * Checks that a widget counts as dark or light by the window colour of its palette, and that the
 * blank image is one shared transparent pixel.
 */
#include "foundation/Appearance.h"
#include "foundation/BlankPixelImage.h"

#include <QWidget>
#include <gtest/gtest.h>

using namespace vq;
using namespace vq::foundation;

TEST(Appearance, DarkWhenTheWindowColourOfTheWidgetIsDark)
{
    QWidget widget;
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, QColor(0x1E, 0x1E, 0x1E));
    widget.setPalette(palette);
    EXPECT_TRUE(isDarkAppearance(&widget));
    palette.setColor(QPalette::Window, QColor(0xEC, 0xEC, 0xEC));
    widget.setPalette(palette);
    EXPECT_FALSE(isDarkAppearance(&widget));
}

TEST(BlankPixelImage, IsOneSharedTransparentPremultipliedPixel)
{
    const QImage first = blankPixelImage();
    EXPECT_EQ(first.size(), QSize(1, 1));
    EXPECT_EQ(first.format(), QImage::Format_RGBA8888_Premultiplied);
    EXPECT_EQ(first.bytesPerLine(), 4);
    EXPECT_EQ(first.pixel(0, 0), 0u);
    // Equal cache keys mean that both images refer to the same data, so a call does not build
    // another pixel.
    EXPECT_EQ(blankPixelImage().cacheKey(), first.cacheKey());
}
