/*
 * Reduces an image to a few colour samples per row and compares such rows. One set of x positions,
 * derived from the width alone, serves the whole frame, so two frames line up sample by sample
 * only when their widths match.
 */
#include "scroll/SampledFrame.h"

#include "foundation/Localized.h"
#include "foundation/PirkError.h"
#include "foundation/RGBABitmap.h"
#include "scroll/ScrollLog.h"

#include <algorithm>

namespace vq::scroll {

namespace {

// Spreads the columns evenly between the margins, both ends included. A width of 1344 with 96
// columns has margins of 4 and 20 and a span of 1319, so the positions run from 4 to 1323. At a
// width of 1 the span is still 1, and the final min keeps every position at 0.
std::vector<int> sampleXs(int width, int columns)
{
    const int left = std::min(width / 20, 4);
    const int right = width < 320 ? left : std::min(std::max(width / 48, left), 20);
    const int span = std::max(width - left - right - 1, 1);
    std::vector<int> xs(static_cast<std::size_t>(columns));
    for (int j = 0; j < columns; ++j) {
        xs[std::size_t(j)] = std::min(left + (j * span) / (columns - 1), width - 1);
    }
    return xs;
}

} // namespace

SampledFrame sampleColumns(const QImage& image)
{
    const int width = image.width();
    const int height = image.height();
    if (!foundation::isBitmapSizeAllowed(width, height)) {
        foundation::makeRGBABitmapContext(width, height); // refuses with the factory's own error
    }

    SampledFrame frame;
    frame.height = height;
    frame.columns = width < 672 ? 48 : std::min(width / 14, 128);
    // Rounds up to a multiple of 16: 48 columns fill 144 bytes exactly, while 50 columns need 150
    // and get 160.
    frame.stride = (frame.rowBytes() + 15) / 16 * 16;
    frame.bytes.assign(std::size_t(frame.stride) * std::size_t(height), 0);
    const std::vector<int> xs = sampleXs(width, frame.columns);

    // Only the sampled pixels are read. Formats whose bytes already are what a premultiplied
    // RGBA bitmap would hold are read in place; any other is converted once.
    const QImage::Format format = image.format();
    const bool packedRgb = format == QImage::Format_RGB32 || format == QImage::Format_ARGB32_Premultiplied;
    const bool rgbaBytes = format == QImage::Format_RGBA8888_Premultiplied || format == QImage::Format_RGBX8888;
    QImage source = image;
    if (!packedRgb && !rgbaBytes) {
        source = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
        if (source.isNull()) {
            qCWarning(lcScroll) << "a frame of" << image.size() << "could not be converted for sampling";
            throw foundation::PirkError(foundation::localized(QStringLiteral("图片过大或无法分配内存")));
        }
    }

    for (int y = 0; y < height; ++y) {
        std::uint8_t* out = frame.bytes.data() + std::size_t(y) * std::size_t(frame.stride);
        // These formats store a pixel as one 32-bit value whose byte order depends on the machine,
        // so the channels are taken by value and not by position.
        if (packedRgb) {
            const auto* line = reinterpret_cast<const QRgb*>(source.constScanLine(y));
            for (const int x : xs) {
                const QRgb pixel = line[x];
                *out++ = std::uint8_t(qRed(pixel));
                *out++ = std::uint8_t(qGreen(pixel));
                *out++ = std::uint8_t(qBlue(pixel));
            }
        } else {
            const uchar* line = source.constScanLine(y);
            for (const int x : xs) {
                const uchar* pixel = line + 4 * x;
                *out++ = pixel[0];
                *out++ = pixel[1];
                *out++ = pixel[2];
            }
        }
    }
    return frame;
}

int changedSamples(const SampledFrame& x, int r, const SampledFrame& y, int s, int threshold)
{
    const std::uint8_t* a = x.row(r);
    const std::uint8_t* b = y.row(s);
    int count = 0;
    for (int j = 0; j < x.columns; ++j) {
        // A pixel counts once, however many of its channels exceed the threshold.
        count += sampleDifference(a + 3 * j, b + 3 * j) > threshold ? 1 : 0;
    }
    return count;
}

} // namespace vq::scroll
