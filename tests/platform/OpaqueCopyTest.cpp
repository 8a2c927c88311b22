#include "platform/OpaqueCopy.h"

#include <QThreadPool>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <future>
#include <vector>

namespace {

struct CopyCase {
    int width;
    int height;
    int sourcePad; // extra bytes at the end of each source row
    int targetPad;
};

// Widths off the sixteen-byte step leave a scalar tail; the large frame is copied in bands on
// the pool. Every pixel arrives with its colour and an opaque pad byte, and nothing is written
// into the padding past a row's pixels.
TEST(OpaqueCopy, CopiesEveryPixelOpaqueAtEverySizeAndStride)
{
    const CopyCase cases[] = {{1, 1, 0, 0},     {3, 5, 4, 8},       {7, 2, 0, 12},
                              {333, 77, 12, 0}, {1920, 1080, 0, 0}, {2001, 1200, 8, 4}};
    for (const CopyCase& c : cases) {
        const qsizetype fromStride = qsizetype(c.width) * 4 + c.sourcePad;
        const qsizetype toStride = qsizetype(c.width) * 4 + c.targetPad;
        std::vector<uchar> from(size_t(fromStride) * c.height);
        quint32 seed = 99;
        for (uchar& byte : from) {
            seed = seed * 1664525u + 1013904223u;
            byte = uchar(seed >> 24);
        }
        std::vector<uchar> to(size_t(toStride) * c.height, 0x5A);
        vq::platform::copyOpaquePixels(to.data(), toStride, from.data(), fromStride, c.width, c.height);
        int wrong = 0;
        for (int y = 0; y < c.height && wrong < 3; ++y) {
            for (int x = 0; x < c.width && wrong < 3; ++x) {
                quint32 in, out;
                std::memcpy(&in, from.data() + fromStride * y + x * 4, 4);
                std::memcpy(&out, to.data() + toStride * y + x * 4, 4);
                if (out != (in | 0xFF000000u)) {
                    ADD_FAILURE() << c.width << "x" << c.height << " at " << x << "," << y << ": " << std::hex << out;
                    ++wrong;
                }
            }
            for (int i = c.width * 4; i < toStride && wrong < 3; ++i) {
                if (to[size_t(toStride * y + i)] != 0x5A) {
                    ADD_FAILURE() << c.width << "x" << c.height << ": padding written in row " << y;
                    ++wrong;
                }
            }
        }
    }
}

// A grab runs on the pool itself, and a machine of one core has a pool of one thread: the copy
// of a frame large enough for bands must not wait for a pool thread that never comes.
TEST(OpaqueCopy, FinishesOnThePoolsOnlyThread)
{
    QThreadPool* pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    pool->setMaxThreadCount(1);
    const int width = 1920, height = 1080;
    std::vector<uchar> from(size_t(width) * 4 * height, 0x11), to(from.size());
    std::promise<void> copied;
    pool->start([&] {
        vq::platform::copyOpaquePixels(to.data(), width * 4, from.data(), width * 4, width, height);
        copied.set_value();
    });
    const bool done = copied.get_future().wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    pool->setMaxThreadCount(threads);
    ASSERT_TRUE(done) << "the copy waits for a pool thread";
    EXPECT_EQ(to[4 * (width * height - 1) + 3], 0xFF);
    EXPECT_EQ(to[0], 0x11);
}

} // namespace
