#include "platform/RecycledImageBuffers.h"

#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

using vq::platform::RecycledImageBuffers;

// A picture's buffer comes back when its last copy is gone (not before), serves the next picture
// of the same size, and only `keep` idle buffers stay.
TEST(RecycledImageBuffers, BuffersReturnWithTheLastCopyAndServeTheNextPicture)
{
    RecycledImageBuffers buffers(1);
    QImage first = buffers.image(QSize(64, 32), QImage::Format_RGB32);
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first.size(), QSize(64, 32));
    EXPECT_EQ(first.format(), QImage::Format_RGB32);
    const uchar* pixels = first.constBits();
    first.fill(Qt::red);
    QImage copy = first;
    first = QImage();
    EXPECT_EQ(buffers.idleCount(), 0) << "a copy still holds the pixels";
    EXPECT_EQ(copy.pixel(3, 3), QColor(Qt::red).rgb());

    QImage other = buffers.image(QSize(64, 32), QImage::Format_ARGB32_Premultiplied);
    EXPECT_NE(other.constBits(), pixels);
    const uchar* otherPixels = other.constBits();
    copy = QImage();
    other = QImage();
    EXPECT_EQ(buffers.idleCount(), 1) << "one idle buffer kept, the other freed";

    const QImage again = buffers.image(QSize(64, 32), QImage::Format_RGB32);
    EXPECT_EQ(again.constBits(), otherPixels) << "the last buffer given back serves the next picture";
    EXPECT_EQ(buffers.idleCount(), 0);
    const QImage larger = buffers.image(QSize(128, 32), QImage::Format_RGB32);
    EXPECT_FALSE(larger.isNull());

    EXPECT_TRUE(buffers.image(QSize(0, 10), QImage::Format_RGB32).isNull());
    EXPECT_TRUE(buffers.image(QSize(8, 8), QImage::Format_Grayscale8).isNull()) << "32-bit formats only";
}

// Dropping the idle buffers leaves the pictures still out alone: they come back as usual after.
TEST(RecycledImageBuffers, DroppingIdleBuffersSparesThePicturesOut)
{
    RecycledImageBuffers buffers(2);
    QImage out = buffers.image(QSize(64, 32), QImage::Format_RGB32);
    buffers.image(QSize(64, 32), QImage::Format_RGB32); // given back at once
    ASSERT_EQ(buffers.idleCount(), 1);
    out.fill(Qt::blue);
    buffers.dropIdle();
    EXPECT_EQ(buffers.idleCount(), 0);
    EXPECT_EQ(out.pixel(5, 5), QColor(Qt::blue).rgb());
    out = QImage();
    EXPECT_EQ(buffers.idleCount(), 1);
}

// A picture may be dropped on another thread and after the pool itself is gone.
TEST(RecycledImageBuffers, PicturesOutliveThePoolAndMayBeDroppedAnywhere)
{
    QImage kept;
    {
        RecycledImageBuffers buffers;
        kept = buffers.image(QSize(16, 16), QImage::Format_RGB32);
        QImage elsewhere = buffers.image(QSize(16, 16), QImage::Format_RGB32);
        QtConcurrent::run([image = std::move(elsewhere)]() mutable { image = QImage(); }).waitForFinished();
        EXPECT_EQ(buffers.idleCount(), 1);
    }
    kept.fill(Qt::blue);
    EXPECT_EQ(kept.pixel(15, 15), QColor(Qt::blue).rgb());
}

// Over the limit the smallest idle buffer goes: small pictures in a row (a scrolling capture's
// frames) leave a display-sized buffer in place.
TEST(RecycledImageBuffers, SmallPicturesDoNotPushOutALargeOne)
{
    RecycledImageBuffers buffers(2);
    QImage display = buffers.image(QSize(256, 128), QImage::Format_RGB32);
    const uchar* displayPixels = display.constBits();
    display = QImage();
    for (int frame = 0; frame < 4; ++frame) {
        QImage a = buffers.image(QSize(32, 16 + frame), QImage::Format_RGB32);
        QImage b = buffers.image(QSize(32, 8 + frame), QImage::Format_RGB32);
    }
    EXPECT_EQ(buffers.idleCount(), 2);
    EXPECT_EQ(buffers.image(QSize(256, 128), QImage::Format_RGB32).constBits(), displayPixels);
}
