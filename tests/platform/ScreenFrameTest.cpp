#include "platform/ScreenFrame.h"

#include <gtest/gtest.h>

#include <vector>

using vq::platform::ScreenFrame;

namespace {

// Lent pixels are the owner's until the image is taken, then given back once; the image is an
// opaque copy, whatever the top bytes were. A frame dropped without its image gives them back too.
TEST(ScreenFrame, GivesLentPixelsBackOnceTheirImageIsCopiedOut)
{
    std::vector<quint32> words = {0x00112233u, 0x7f445566u, 0xff778899u, 0x12aabbccu};
    int released = 0;
    {
        ScreenFrame frame(reinterpret_cast<const uchar*>(words.data()), 8, QImage(2, 2, QImage::Format_RGB32),
                          [&] { ++released; });
        EXPECT_EQ(frame.size(), QSize(2, 2));
        EXPECT_EQ(frame.pixels(), reinterpret_cast<const uchar*>(words.data()));
        EXPECT_EQ(released, 0);
        const QImage image = frame.image();
        EXPECT_EQ(released, 1);
        EXPECT_EQ(image.pixel(0, 0), 0xff112233u);
        EXPECT_EQ(image.pixel(1, 0), 0xff445566u);
        EXPECT_EQ(image.pixel(0, 1), 0xff778899u);
        EXPECT_EQ(image.pixel(1, 1), 0xffaabbccu);
        words.assign(4, 0); // the owner reuses its memory
        EXPECT_EQ(frame.image().pixel(1, 1), 0xffaabbccu);
        EXPECT_EQ(frame.pixels(), image.constBits());
    }
    EXPECT_EQ(released, 1);
    {
        ScreenFrame dropped(reinterpret_cast<const uchar*>(words.data()), 8, QImage(2, 2, QImage::Format_RGB32),
                            [&] { ++released; });
    }
    EXPECT_EQ(released, 2);

    QImage own(3, 1, QImage::Format_RGB32);
    own.fill(0xff102030u);
    ScreenFrame frame(own);
    EXPECT_EQ(frame.pixels(), own.constBits());
    EXPECT_EQ(frame.image(), own);
}

} // namespace
