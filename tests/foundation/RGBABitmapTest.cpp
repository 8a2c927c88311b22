/*
 * Checks the size limits, the memory layout and the pixel ownership of the bitmaps that
 * makeRGBABitmapContext creates, whether blank from a width and height or filled from an image.
 * Sizes beyond the limits must end in a PirkError.
 */
#include "foundation/Localized.h"
#include "foundation/PirkError.h"
#include "foundation/RGBABitmap.h"

#include <gtest/gtest.h>

namespace {

TEST(RGBABitmap, AcceptsSizesUpToTheBounds)
{
    EXPECT_TRUE(vq::foundation::isBitmapSizeAllowed(40'000, 2'500)); // exactly 100,000,000 pixels
    EXPECT_TRUE(vq::foundation::isBitmapSizeAllowed(1, 40'000));
    const QImage small = vq::foundation::makeRGBABitmapContext(3, 2);
    // Three pixels of four bytes make 12, so the rows carry no padding.
    EXPECT_EQ(small.bytesPerLine(), 12);
    EXPECT_EQ(small.format(), QImage::Format_RGBA8888_Premultiplied);
    EXPECT_EQ(small.pixel(2, 1), 0u); // cleared
}

TEST(RGBABitmap, RefusesSizesOutsideTheBounds)
{
    // In {10'001, 10'000} both sides are allowed, but the product of 100,010,000 pixels passes the
    // limit of 100,000,000. The others break a side limit, 1 at least and 40,000 at most.
    const std::pair<int, int> refused[] = {{40'001, 1}, {0, 10}, {10, 0}, {-5, 3}, {10'001, 10'000}, {1, 40'001}};
    for (const auto& [w, h] : refused) {
        try {
            vq::foundation::makeRGBABitmapContext(w, h);
            ADD_FAILURE() << w << "x" << h << " was accepted";
        } catch (const vq::foundation::PirkError& error) {
            EXPECT_EQ(error.message(), vq::foundation::localized(QStringLiteral("图片过大或无法分配内存")))
                << w << "x" << h;
        }
    }
}

TEST(RGBABitmap, ABitmapHoldingAnImageIsAPremultipliedCopyOfItsOwn)
{
    QImage straight(4, 3, QImage::Format_ARGB32);
    straight.fill(qRgba(200, 100, 50, 255));
    const QImage copy = vq::foundation::makeRGBABitmapContext(straight);
    EXPECT_EQ(copy.format(), QImage::Format_RGBA8888_Premultiplied);
    EXPECT_EQ(copy.pixelColor(3, 2), straight.pixelColor(3, 2));

    // Already in the bitmap format: still a copy, never the same pixels.
    QImage again = vq::foundation::makeRGBABitmapContext(copy);
    // constBits() is needed here, as bits() would detach a shared image and hide the sharing.
    EXPECT_NE(again.constBits(), copy.constBits());
    again.fill(Qt::red);
    EXPECT_EQ(copy.pixelColor(0, 0), straight.pixelColor(0, 0));

    // One bit per pixel keeps this over-wide source at about 5 KB.
    EXPECT_THROW(vq::foundation::makeRGBABitmapContext(QImage(40'001, 1, QImage::Format_Mono)),
                 vq::foundation::PirkError);
}

} // namespace
