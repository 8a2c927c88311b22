/*
 * Copies rows of 32-bit pixels while forcing the top byte of each to 0xFF. copyOpaquePixels()
 * divides the height into bands and copyOpaqueRow() handles each row; bands share no rows, so they
 * can run side by side without locks.
 */
#include "platform/OpaqueCopy.h"

#include "platform/SharedBands.h"

#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <cstring>
#include <functional>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace vq::platform {

namespace {

void copyOpaqueRow(uchar* __restrict to, const uchar* __restrict from, int pixels)
{
    int x = 0;
#ifdef __SSE2__
    const __m128i opaque = _mm_set1_epi32(int(0xFF000000u));
    for (; x + 4 <= pixels; x += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + size_t(x) * 4));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + size_t(x) * 4), _mm_or_si128(v, opaque));
    }
#endif
    // Finishes the up to three pixels left by the SSE2 loop, or the whole row without SSE2. memcpy
    // allows unaligned rows.
    for (; x < pixels; ++x) {
        quint32 v;
        std::memcpy(&v, from + size_t(x) * 4, 4);
        v |= 0xFF000000u;
        std::memcpy(to + size_t(x) * 4, &v, 4);
    }
}

// Below this a band's hand-off to the pool costs more than it saves.
constexpr qsizetype kBandBytes = 2 << 20;
constexpr int kMaxBands = 4;

} // namespace

void copyOpaquePixels(uchar* to, qsizetype toStride, const uchar* from, qsizetype fromStride, int width, int height,
                      OpaqueCopyThreads threads)
{
    if (width <= 0 || height <= 0) {
        return;
    }
    const qsizetype bytes = qsizetype(width) * 4 * height;
    // A 1920 by 1080 picture has 8294400 bytes, which gives three bands if the machine has at
    // least three threads.
    const int count = threads == OpaqueCopyThreads::callerOnly
        ? 1
        : int(std::clamp<qsizetype>(bytes / kBandBytes, 1, std::min(kMaxBands, QThread::idealThreadCount())));
    const auto copyBand = [=](int band) {
        // Each band ends where the next begins: ten rows in three bands split as 0-3, 3-6 and
        // 6-10, ends excluded.
        const int first = int(qsizetype(height) * band / count);
        const int end = int(qsizetype(height) * (band + 1) / count);
        for (int y = first; y < end; ++y) {
            copyOpaqueRow(to + toStride * y, from + fromStride * y, width);
        }
    };
    if (count == 1) {
        copyBand(0);
        return;
    }
    // A grab runs on the pool itself: only threads free now help.
    runSharedBands(count, copyBand, *QThreadPool::globalInstance(), count - 1, BandHelpers::freeThreadsOnly);
}

} // namespace vq::platform
