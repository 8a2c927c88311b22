#include "platform/OpaqueCopy.h"

#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>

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

// The bands, shared with pool helpers that may start only after the caller has returned: such a
// late helper finds no band left and touches nothing. The caller copies bands too and waits only
// for those a helper took, so the copy finishes even when the pool has no free thread (a grab
// runs on the pool itself, and a machine of one core has a pool of one thread).
struct Bands {
    Bands(int n, std::function<void(int)> c) : count(n), copy(std::move(c)) {}

    const int count;
    const std::function<void(int)> copy;
    std::atomic<int> next{0};
    std::atomic<int> done{0};
    std::mutex mutex;
    std::condition_variable finished;

    void drain()
    {
        for (int band = next.fetch_add(1); band < count; band = next.fetch_add(1)) {
            copy(band);
            if (done.fetch_add(1) + 1 == count) {
                std::lock_guard lock(mutex);
                finished.notify_all();
            }
        }
    }
};

} // namespace

void copyOpaquePixels(uchar* to, qsizetype toStride, const uchar* from, qsizetype fromStride, int width, int height)
{
    if (width <= 0 || height <= 0) {
        return;
    }
    const qsizetype bytes = qsizetype(width) * 4 * height;
    const int count = int(std::clamp<qsizetype>(bytes / kBandBytes, 1, std::min(kMaxBands, QThread::idealThreadCount())));
    const auto copyBand = [=](int band) {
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
    auto bands = std::make_shared<Bands>(count, copyBand);
    for (int helper = 1; helper < count; ++helper) {
        // Only a free thread helps: a queued helper would come after the copy is done.
        if (!QThreadPool::globalInstance()->tryStart([bands] { bands->drain(); })) {
            break;
        }
    }
    bands->drain();
    std::unique_lock lock(bands->mutex);
    bands->finished.wait(lock, [&] { return bands->done.load() == count; });
}

} // namespace vq::platform
