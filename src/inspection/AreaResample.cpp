#include "inspection/AreaResample.h"

#include <QtGlobal>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace vq {

namespace {

// Where R, G, B and A lie in a 4-byte pixel of the source.
using ChannelOrder = std::array<int, 4>;

constexpr ChannelOrder kRGBA{0, 1, 2, 3};
// 0xAARRGGBB words in memory.
constexpr ChannelOrder kARGBWord = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? ChannelOrder{2, 1, 0, 3} : ChannelOrder{1, 2, 3, 0};

// A source in a premultiplied (or opaque) 4-byte format, converting only when it is in another.
QImage fourBytePremultiplied(const QImage& source, ChannelOrder& order)
{
    switch (source.format()) {
    case QImage::Format_RGBA8888_Premultiplied:
    case QImage::Format_RGBX8888:
        order = kRGBA;
        return source;
    case QImage::Format_ARGB32_Premultiplied:
    case QImage::Format_RGB32:
        order = kARGBWord;
        return source;
    default:
        order = kRGBA;
        return source.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    }
}

// The source pixels under each destination pixel of one axis, with the share of each.
struct Taps {
    std::vector<int> first;     // per destination pixel: its first source pixel
    std::vector<int> count;     // ... and how many follow
    std::vector<int> offset;    // ... and where its weights start
    std::vector<float> weight;  // shares of the covered source pixels, summing to 1
};

Taps areaTaps(int sourceLength, int destinationLength)
{
    Taps taps;
    const double ratio = double(sourceLength) / destinationLength;
    for (int j = 0; j < destinationLength; ++j) {
        const double lo = j * ratio;
        const double hi = std::min((j + 1) * ratio, double(sourceLength));
        const int first = std::min(int(std::floor(lo)), sourceLength - 1);
        const int last = std::clamp(int(std::ceil(hi)) - 1, first, sourceLength - 1);
        taps.first.push_back(first);
        taps.count.push_back(last - first + 1);
        taps.offset.push_back(int(taps.weight.size()));
        double sum = 0;
        std::vector<double> shares;
        for (int i = first; i <= last; ++i) {
            const double share = std::max(0.0, std::min(hi, i + 1.0) - std::max(lo, double(i)));
            shares.push_back(share);
            sum += share;
        }
        for (double share : shares) {
            taps.weight.push_back(sum > 0 ? float(share / sum) : 1.0f / float(shares.size()));
        }
    }
    return taps;
}

std::uint8_t toByte(float value)
{
    return std::uint8_t(std::clamp(std::lround(value), 0L, 255L));
}

} // namespace

void resampleByArea(const QImage& image, QImage& destination)
{
    const int dw = destination.width();
    const int dh = destination.height();
    if (image.isNull() || dw <= 0 || dh <= 0) {
        return;
    }
    ChannelOrder order;
    const QImage source = fourBytePremultiplied(image, order);
    const int sw = source.width();
    const int sh = source.height();

    if (sw == dw && sh == dh) {
        for (int y = 0; y < dh; ++y) {
            const std::uint8_t* in = source.constScanLine(y);
            std::uint8_t* out = destination.scanLine(y);
            for (int x = 0; x < dw; ++x, in += 4, out += 4) {
                for (int c = 0; c < 4; ++c) {
                    out[c] = in[order[c]];
                }
            }
        }
        return;
    }

    const Taps columns = areaTaps(sw, dw);
    const Taps rows = areaTaps(sh, dh);
    // One destination row at a time: the covered source rows are summed by their shares into
    // one row of floats, which is then reduced along x.
    std::vector<float> sum(std::size_t(sw) * 4);
    for (int y = 0; y < dh; ++y) {
        std::fill(sum.begin(), sum.end(), 0.0f);
        for (int k = 0; k < rows.count[y]; ++k) {
            const float w = rows.weight[rows.offset[y] + k];
            const std::uint8_t* in = source.constScanLine(rows.first[y] + k);
            float* acc = sum.data();
            for (int i = 0; i < sw * 4; ++i) {
                acc[i] += w * float(in[i]);
            }
        }
        std::uint8_t* out = destination.scanLine(y);
        for (int x = 0; x < dw; ++x, out += 4) {
            float pixel[4] = {0, 0, 0, 0};
            const float* acc = sum.data() + std::size_t(columns.first[x]) * 4;
            for (int m = 0; m < columns.count[x]; ++m, acc += 4) {
                const float w = columns.weight[columns.offset[x] + m];
                for (int c = 0; c < 4; ++c) {
                    pixel[c] += w * acc[c];
                }
            }
            for (int c = 0; c < 4; ++c) {
                out[c] = toByte(pixel[order[c]]);
            }
        }
    }
}

} // namespace vq
