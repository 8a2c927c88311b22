// Large bitmaps made for edits reuse the memory of the ones before while an editor is open, and
// the copies are exact whatever the source's format.
#include "editor/EditorDocument.h"
#include "editor/ImageMemory.h"
#include "editor/MaskRendering.h"
#include "platform/Preferences.h"
#include "platform/Services.h"

#include <QThreadPool>

#include <future>

#include <gtest/gtest.h>

using namespace vq;
using namespace vq::editor;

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
    EXPECT_EQ(BitmapRecycling::kept(), 0) << "an edit starts no spare beside itself";
    BitmapRecycling::prepare(source.size(), 1); // as the editor does once the edit is shown
    QThreadPool::globalInstance()->waitForDone();
    ASSERT_EQ(BitmapRecycling::kept(), 1);
    QImage second = bitmapHolding(source);
    EXPECT_EQ(BitmapRecycling::kept(), 0) << "the spare was taken";
    BitmapRecycling::prepare(source.size(), 1);
    QThreadPool::globalInstance()->waitForDone();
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

// A bitmap needed while its spare is still queued behind other work on the pool (one thread
// when pinned to a core) does not wait for the pool: it takes the spare over and allocates
// itself, and the queued spare then makes nothing.
TEST_F(BitmapRecyclingTest, ABitmapTakesOverASpareThePoolHasNotBegun)
{
    const QImage source = pattern(QImage::Format_RGBA8888_Premultiplied);
    QThreadPool* pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    pool->setMaxThreadCount(1);
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<void> busy;
    pool->start([&busy, released] {
        busy.set_value();
        released.wait();
    });
    busy.get_future().wait();
    BitmapRecycling::prepare(source.size(), 1);
    EXPECT_EQ(BitmapRecycling::preparing(), 1);

    const QImage copy = bitmapHolding(source);
    EXPECT_EQ(copy, source);
    EXPECT_EQ(BitmapRecycling::preparing(), 0) << "the queued spare was taken over";
    release.set_value();
    pool->waitForDone();
    pool->setMaxThreadCount(threads);
    EXPECT_EQ(BitmapRecycling::kept(), 0) << "the taken-over spare made no block";

    // Asked again, a spare is made as usual.
    BitmapRecycling::prepare(source.size(), 1);
    pool->waitForDone();
    EXPECT_EQ(BitmapRecycling::kept(), 1);
    EXPECT_EQ(BitmapRecycling::preparing(), 0);
}

// Spares being made while bitmaps are taken from another thread: every copy exact, never more
// than kKept blocks kept, and nothing lost or left preparing.
TEST_F(BitmapRecyclingTest, CopiesWhileSparesAreMadeStayExactAndBounded)
{
    const QImage source = pattern(QImage::Format_RGBA8888_Premultiplied);
    QList<QImage> held;
    for (int i = 0; i < 12; ++i) {
        BitmapRecycling::prepare(source.size(), 1 + i % 2);
        QImage copy = bitmapHolding(source);
        ASSERT_EQ(copy, source) << i;
        held.append(copy);
        if (held.size() > 2) {
            held.removeFirst(); // its memory goes back while spares are being made
        }
        EXPECT_LE(BitmapRecycling::kept(), BitmapRecycling::kKept);
    }
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_EQ(BitmapRecycling::preparing(), 0);
    EXPECT_LE(BitmapRecycling::kept(), BitmapRecycling::kKept);
}

// Undo rebuilds a step that kept only its covered pixels in the memory of a bitmap that went,
// as an edit does, and the rebuilt image is exact.
TEST_F(BitmapRecyclingTest, UndoRebuildsAStepInRecycledMemory)
{
    platform::ScopedService<platform::Preferences> preferences{std::make_shared<platform::MemoryPreferences>()};
    const QImage opened = pattern(QImage::Format_RGBA8888_Premultiplied);
    EditorDocument document(opened);
    QList<QImage> shown{document.displayed()};
    for (const QRect& square : {QRect(10, 10, 40, 30), QRect(500, 600, 20, 20)}) {
        EditorState next = document.state();
        next.source = bitmapHolding(document.state().source);
        for (int y = square.top(); y <= square.bottom(); ++y) {
            std::fill_n(reinterpret_cast<quint32*>(next.source.scanLine(y)) + square.left(), square.width(),
                        0xff0000ffu);
        }
        ASSERT_FALSE(document.commit(next, nullptr, true, {square}));
        shown.append(document.displayed());
    }
    ASSERT_EQ(document.history().coveredCount(), 1) << "the second step keeps its square only";
    BitmapRecycling::prepare(opened.size(), 1);
    QThreadPool::globalInstance()->waitForDone();
    ASSERT_EQ(BitmapRecycling::kept(), 1);

    ASSERT_TRUE(document.undo());
    EXPECT_EQ(BitmapRecycling::kept(), 0) << "the rebuilt image took the kept memory";
    EXPECT_EQ(document.displayed(), shown[1]);
    ASSERT_TRUE(document.undo());
    EXPECT_TRUE(isSameImage(document.displayed(), opened));
}
