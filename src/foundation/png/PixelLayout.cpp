#include "foundation/png/PixelLayout.h"

#include "foundation/png/ParallelFor.h"

#include <QSysInfo>

#include <algorithm>
#include <atomic>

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
    return view.format() == layout.format ? view : view.convertToFormat(layout.format);
}

QImage withoutColourTable(const QImage& image)
{
    if (image.colorCount() == 0) {
        return image;
    }
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
}

} // namespace vq::foundation::png
