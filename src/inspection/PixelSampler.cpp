/*
 * Copies an image into one tightly packed byte array and answers colour lookups from it. fromImage
 * does the checking and conversion once; color and grid then turn a point into a byte offset with
 * the same row-major arithmetic. color rejects points outside the image, while grid clamps its
 * neighbours to the edges.
 */
#include "inspection/PixelSampler.h"

#include "foundation/Localized.h"
#include "foundation/PirkError.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace vq::inspection {

PixelSampler PixelSampler::fromImage(const QImage& image)
{
    const qint64 w = image.width();
    const qint64 h = image.height();
    // The product is taken in 64 bits so it cannot overflow, and the limit keeps four bytes per
    // pixel within an int.
    if (image.isNull() || w < 1 || h < 1 || w * h > std::numeric_limits<int>::max() / 4) {
        throw foundation::PirkError(foundation::localized(QStringLiteral("无法准备取色图片")));
    }
    // RGBA8888 premultiplied is the byte order red, green, blue, alpha on every host.
    QImage rgba = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    if (rgba.isNull()) {
        throw foundation::PirkError(foundation::localized(QStringLiteral("无法准备取色图片")));
    }
    PixelSampler sampler;
    sampler.width = w;
    sampler.height = h;
    sampler.pixels.resize(w * h * 4);
    char* out = sampler.pixels.data();
    for (qint64 y = 0; y < h; ++y) {
        // Rows are copied one by one because a QImage row may carry padding, which the offsets in
        // color and grid don't allow for.
        std::memcpy(out + y * w * 4, rgba.constScanLine(int(y)), size_t(w * 4));
    }
    return sampler;
}

std::optional<SampleColor> PixelSampler::color(double x, double y) const
{
    // The test comes before truncation, so -0.5 is outside.
    if (!(x >= 0) || !(y >= 0) || x >= double(width) || y >= double(height)) {
        return std::nullopt;
    }
    const qint64 i = (width * qint64(y) + qint64(x)) * 4;
    const auto* p = reinterpret_cast<const uchar*>(pixels.constData()) + i;
    const int a = p[3];
    // Full transparency leaves no colour to recover, and the division below would be by zero.
    if (a == 0) {
        return SampleColor{0};
    }
    // Adding a / 2 rounds to nearest: 64 at alpha 128 gives (16320 + 64) / 128 = 128. The cap
    // covers a channel larger than its alpha.
    const auto straight = [a](int c) { return std::min((c * 255 + a / 2) / a, 255); };
    return SampleColor::fromRGBA(straight(p[0]), straight(p[1]), straight(p[2]), a);
}

QImage PixelSampler::grid(double x, double y) const
{
    QImage out(7, 7, QImage::Format_RGBA8888_Premultiplied);
    // Without pixels the clamps below would get an upper bound of -1 under a lower bound of 0,
    // which std::clamp does not allow.
    if (width < 1 || height < 1) {
        out.fill(Qt::transparent);
        return out;
    }
    const qint64 px = qint64(x);
    const qint64 py = qint64(y);
    const auto* src = reinterpret_cast<const uchar*>(pixels.constData());
    for (int r = 0; r < 7; ++r) {
        // At py = 0 the seven rows read are 0, 0, 0, 0, 1, 2, 3, so the sampled row stays in the
        // middle.
        const qint64 row = std::clamp<qint64>(py - 3 + r, 0, height - 1);
        uchar* line = out.scanLine(r);
        for (int k = 0; k < 7; ++k) {
            const qint64 column = std::clamp<qint64>(px - 3 + k, 0, width - 1);
            std::memcpy(line + k * 4, src + (row * width + column) * 4, 4);
        }
    }
    return out;
}

} // namespace vq::inspection
