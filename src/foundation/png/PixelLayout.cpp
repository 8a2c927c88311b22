#include "foundation/png/PixelLayout.h"

#include "foundation/png/ParallelFor.h"

#include <QSysInfo>

#include <algorithm>
#include <atomic>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace vq::foundation::png {

namespace {

constexpr PixelLayout kGrey{QImage::Format_Grayscale8, 0, 1};
constexpr PixelLayout kRgb{QImage::Format_RGB888, 2, 3};
constexpr PixelLayout kRgba{QImage::Format_RGBA8888, 6, 4};

// The alpha bits of a pixel read as a native 32-bit word, for the 8-bit formats with alpha.
quint32 alphaMaskOf(QImage::Format format)
{
    switch (format) {
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        return 0xff000000u;
    case QImage::Format_RGBA8888:
    case QImage::Format_RGBA8888_Premultiplied:
        return QSysInfo::ByteOrder == QSysInfo::LittleEndian ? 0xff000000u : 0x000000ffu;
    default:
        return 0;
    }
}

// Captures usually carry an alpha channel that is opaque everywhere; finding that out costs one
// read of the pixels and saves a quarter of the data to filter and compress.
bool everyPixelOpaque(const QImage& image, quint32 alphaMask, QThreadPool* pool)
{
    constexpr int kRowsPerTask = 64;
    const int tasks = (image.height() + kRowsPerTask - 1) / kRowsPerTask;
    const int width = image.width();
    std::atomic<bool> opaque{true};
    parallelFor(
        tasks,
        [&](int task) {
            const int end = std::min(image.height(), (task + 1) * kRowsPerTask);
            for (int y = task * kRowsPerTask; y < end && opaque.load(std::memory_order_relaxed); ++y) {
                const auto* row = reinterpret_cast<const quint32*>(image.constScanLine(y));
                quint32 all = alphaMask;
                for (int x = 0; x < width; ++x) {
                    all &= row[x];
                }
                if (all != alphaMask) {
                    opaque.store(false, std::memory_order_relaxed);
                }
            }
        },
        pool);
    return opaque.load();
}

// Pixels read as native 0xAARRGGBB words (RGB32 and, when opaque, the ARGB32 formats) to R,G,B
// bytes.
void wordsToRgb(const quint32* src, uchar* dst, int n)
{
    for (int x = 0; x < n; ++x, dst += 3) {
        const quint32 p = src[x];
        dst[0] = uchar(p >> 16);
        dst[1] = uchar(p >> 8);
        dst[2] = uchar(p);
    }
}

#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("ssse3"))) void wordsToRgbSsse3(const quint32* src, uchar* dst, int n)
{
    const __m128i order = _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    int x = 0;
    // Four pixels make 12 bytes of a 16-byte store, whose last 4 the next store writes again: it
    // goes on while the whole store still lies inside the row.
    for (; x + 6 <= n; x += 4) {
        const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 3 * x), _mm_shuffle_epi8(pixels, order));
    }
    wordsToRgb(src + x, dst + 3 * x, n - x);
}
#endif

using RowConverter = void (*)(const quint32*, uchar*, int);

RowConverter wordsToRgbConverter()
{
#if defined(__x86_64__) || defined(__i386__)
    static const RowConverter best = __builtin_cpu_supports("ssse3") ? wordsToRgbSsse3 : wordsToRgb;
    return best;
#else
    return wordsToRgb;
#endif
}

bool holdsWords(QImage::Format format)
{
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32
        || format == QImage::Format_ARGB32_Premultiplied;
}

} // namespace

PixelLayout choosePixelLayout(const QImage& image, QThreadPool* pool)
{
    if (image.format() == QImage::Format_Grayscale8 || image.format() == QImage::Format_Grayscale16) {
        return kGrey;
    }
    if (!image.hasAlphaChannel()) {
        return kRgb;
    }
    const quint32 alphaMask = alphaMaskOf(image.format());
    return alphaMask != 0 && everyPixelOpaque(image, alphaMask, pool) ? kRgb : kRgba;
}

QImage rowsInLayout(const QImage& image, int first, int count, const PixelLayout& layout)
{
    const QImage view(image.constScanLine(first), image.width(), count, image.bytesPerLine(), image.format());
    if (view.format() == layout.format) {
        return view;
    }
    // A screen capture's usual case: converted into memory the thread keeps, since a new image
    // for every few rows meant heap allocations that the encoder's threads queued for.
    if (layout.format == QImage::Format_RGB888 && holdsWords(image.format())) {
        thread_local QImage rows;
        if (rows.width() != image.width() || rows.height() < count) {
            rows = QImage(image.width(), std::max(count, rows.height()), QImage::Format_RGB888);
            if (rows.isNull()) {
                return QImage();
            }
        }
        const RowConverter convert = wordsToRgbConverter();
        for (int i = 0; i < count; ++i) {
            convert(reinterpret_cast<const quint32*>(image.constScanLine(first + i)), rows.scanLine(i), image.width());
        }
        return QImage(rows.constBits(), rows.width(), count, rows.bytesPerLine(), QImage::Format_RGB888);
    }
    return view.convertToFormat(layout.format);
}

QImage withoutColourTable(const QImage& image)
{
    if (image.colorCount() == 0) {
        return image;
    }
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
}

} // namespace vq::foundation::png
