#include "platform/ImageBufferPool.h"

#include <QtConcurrent>

#include <gtest/gtest.h>

using namespace vq::platform;

namespace {

constexpr std::size_t kBytes = 64 * 48 * 4;

} // namespace

// The point of the pool: the next picture of the same size is written into the memory of the last
// one, once every copy of the last one is gone, and not before.
TEST(ImageBufferPool, ThePreviousPicturesMemoryServesTheNext)
{
    ImageBufferPool pool(kBytes);
    QImage first = pool.take(QSize(64, 48), QImage::Format_RGB32);
    ASSERT_FALSE(first.isNull());
    first.fill(Qt::red);
    const uchar* memory = first.constBits();

    QImage copy = first;  // a second holder, as the overlay and the crop are
    first = QImage();
    QImage meanwhile = pool.take(QSize(64, 48), QImage::Format_RGB32);
    EXPECT_NE(meanwhile.constBits(), memory) << "a buffer still in use was handed out again";
    EXPECT_EQ(copy.pixel(10, 10), QColor(Qt::red).rgb());

    meanwhile = QImage();
    copy = QImage();
    EXPECT_EQ(pool.idleCount(), 1) << "only what fits within the idle limit is kept";
    QImage next = pool.take(QSize(64, 48), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(next.constBits(), memory);
    EXPECT_EQ(next.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(next.bytesPerLine(), 64 * 4);
    EXPECT_EQ(pool.idleBytes(), 0u);
}

// A holder that writes to its copy gets memory of its own; the other copy keeps its pixels.
TEST(ImageBufferPool, WritingToACopyLeavesTheOriginalAlone)
{
    ImageBufferPool pool(kBytes);
    QImage image = pool.take(QSize(64, 48), QImage::Format_RGB32);
    image.fill(Qt::blue);
    QImage copy = image;
    copy.setPixel(0, 0, qRgb(1, 2, 3));
    EXPECT_EQ(image.pixel(0, 0), QColor(Qt::blue).rgb());
    EXPECT_NE(copy.constBits(), image.constBits());
}

TEST(ImageBufferPool, FitsAndLimits)
{
    ImageBufferPool pool(3 * kBytes);
    {
        // Which idle buffer a request gets: the smallest that holds it, never one more than twice its
        // size, and none for what is not a 32-bit picture.
        QImage big = pool.take(QSize(64, 96), QImage::Format_RGB32);
        QImage small = pool.take(QSize(64, 48), QImage::Format_RGB32);
        const uchar* bigMemory = big.constBits();
        const uchar* smallMemory = small.constBits();
        big = small = QImage();
        EXPECT_EQ(pool.idleCount(), 2);
        EXPECT_EQ(pool.take(QSize(64, 40), QImage::Format_RGB32).constBits(), smallMemory);
        EXPECT_EQ(pool.take(QSize(64, 90), QImage::Format_RGB32).constBits(), bigMemory);
        QImage tiny = pool.take(QSize(8, 8), QImage::Format_RGB32);
        EXPECT_NE(tiny.constBits(), smallMemory);
        EXPECT_NE(tiny.constBits(), bigMemory);
        EXPECT_TRUE(pool.take(QSize(64, 48), QImage::Format_Indexed8).isNull());
        EXPECT_TRUE(pool.take(QSize(0, 48), QImage::Format_RGB32).isNull());
    }
    // Idle memory stays within the limit; the smallest buffers go first, so the many small pictures
    // of a scrolling capture never push out the picture of a display. Lowering the limit frees at once.
    EXPECT_EQ(pool.idleBytes(), 3 * kBytes);
    QImage display = pool.take(QSize(64, 96), QImage::Format_RGB32);
    const uchar* displayMemory = display.constBits();
    display = QImage();
    for (int i = 0; i < 4; ++i) {
        QList<QImage> frames{pool.take(QSize(64, 48), QImage::Format_RGB32), pool.take(QSize(64, 48), QImage::Format_RGB32)};
    }
    EXPECT_LE(pool.idleBytes(), 3 * kBytes);
    pool.setIdleLimit(2 * kBytes);
    EXPECT_EQ(pool.idleCount(), 1);
    EXPECT_EQ(pool.take(QSize(64, 96), QImage::Format_RGB32).constBits(), displayMemory);
    pool.setIdleLimit(0);
    EXPECT_EQ(pool.idleBytes(), 0u);
}

// Two displays of one size need two buffers at once: pictures held together get one each, and
// with room for both, both are kept.
TEST(ImageBufferPool, PicturesHeldTogetherKeepABufferEach)
{
    ImageBufferPool pool(2 * kBytes);
    {
        QList<QImage> displays{pool.take(QSize(64, 48), QImage::Format_RGB32),
                               pool.take(QSize(64, 48), QImage::Format_RGB32)};
        EXPECT_NE(displays[0].constBits(), displays[1].constBits());
    }
    EXPECT_EQ(pool.idleCount(), 2);
    QImage a = pool.take(QSize(64, 48), QImage::Format_RGB32);
    QImage b = pool.take(QSize(64, 48), QImage::Format_RGB32);
    EXPECT_EQ(pool.idleCount(), 0);
}

// Pictures are made on workers and let go on the main thread; a picture may outlive its pool.
TEST(ImageBufferPool, ReleasedFromAnyThreadAndAfterThePool)
{
    auto pool = std::make_unique<ImageBufferPool>(8 * kBytes);
    const QList<int> rounds(64, 0);
    QtConcurrent::blockingMap(rounds, [&pool](int) {
        QImage image = pool->take(QSize(64, 48), QImage::Format_RGB32);
        image.fill(Qt::green);
    });
    EXPECT_LE(pool->idleBytes(), 8 * kBytes);
    EXPECT_GE(pool->idleCount(), 1);

    QImage survivor = pool->take(QSize(64, 48), QImage::Format_RGB32);
    survivor.fill(Qt::white);
    pool.reset();
    EXPECT_EQ(survivor.pixel(1, 1), QColor(Qt::white).rgb());
    survivor = QImage();  // freed, not handed to the pool that is gone
}
