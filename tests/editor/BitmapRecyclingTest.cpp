// Large bitmaps made for edits reuse the memory of the ones before while an editor is open, and
// the copies are exact whatever the source's format.
#include "editor/ImageMemory.h"
#include "editor/MaskRendering.h"

#include <QThreadPool>

#include <gtest/gtest.h>

using namespace vq;

namespace {

// Over the size from which bitmaps are recycled (2048 x 1100 x 4 bytes is 9 MB).
QImage pattern(QImage::Format format)
{
    QImage image(2048, 1100, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            row[x] = qPremultiply(qRgba(x & 255, y & 255, (x ^ y) & 255, (x + y) % 2 ? 255 : 128));
        }
    }
    return image.convertToFormat(format);
}

class BitmapRecyclingTest : public ::testing::Test {
protected:
    void SetUp() override { BitmapRecycling::begin(); }
    void TearDown() override
    {
        QThreadPool::globalInstance()->waitForDone();
        BitmapRecycling::end();
    }
};

} // namespace

TEST_F(BitmapRecyclingTest, CopiesAreExactAndOwnTheirPixels)
{
    for (const QImage::Format format : {QImage::Format_ARGB32_Premultiplied, QImage::Format_RGBA8888_Premultiplied}) {
        SCOPED_TRACE(format);
        QImage source = pattern(format);
        source.setDevicePixelRatio(2);
        QImage copy = bitmapHolding(source);
        EXPECT_EQ(copy.format(), QImage::Format_RGBA8888_Premultiplied);
        EXPECT_EQ(copy, source.convertToFormat(QImage::Format_RGBA8888_Premultiplied));
        EXPECT_EQ(copy.devicePixelRatio(), 2);
        copy.setPixel(0, 0, 0);
        EXPECT_NE(source.pixel(0, 0), copy.pixel(0, 0)) << "a write reaches the copy only";
    }
}

TEST_F(BitmapRecyclingTest, ANewBitmapTakesTheMemoryOfOneThatWentAndEndingGivesItBack)
{
    const QImage source = pattern(QImage::Format_RGBA8888_Premultiplied);
    QImage first = bitmapHolding(source);
    const uchar* memory = first.constBits();
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_EQ(BitmapRecycling::kept(), 1) << "a spare is made ready for the next one";
    QImage second = bitmapHolding(source);
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_EQ(BitmapRecycling::kept(), 1) << "the spare was taken and another made ready";
    first = QImage();
    EXPECT_EQ(BitmapRecycling::kept(), BitmapRecycling::kKept) << "the first's memory came back";
    QImage third = bitmapHolding(source);
    QImage fourth = bitmapHolding(source);
    EXPECT_TRUE(third.constBits() == memory || fourth.constBits() == memory) << "the first's memory is reused";
    EXPECT_EQ(fourth, source);
    QThreadPool::globalInstance()->waitForDone();

    // As an editor opens: never more than kKept blocks, however often asked.
    for (int i = 0; i < 3; ++i) {
        BitmapRecycling::prepare(source.size(), BitmapRecycling::kKept);
    }
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_EQ(BitmapRecycling::kept(), BitmapRecycling::kKept);

    BitmapRecycling::end();
    EXPECT_EQ(BitmapRecycling::kept(), 0);
    second = third = fourth = QImage();
    EXPECT_EQ(BitmapRecycling::kept(), 0) << "with recycling off, memory that comes back is freed";
    BitmapRecycling::begin();

    // Small bitmaps are not kept, nor spares made for a very large one (a long stitch).
    QImage small = bitmapHolding(QImage(100, 100, QImage::Format_RGBA8888_Premultiplied));
    small = QImage();
    BitmapRecycling::prepare(QSize(2880, 18090), BitmapRecycling::kKept);
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_EQ(BitmapRecycling::kept(), 0);
}
