#include "inspection/AreaResample.h"

#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace vq::inspection {

namespace {

constexpr QImage::Format kFormat = QImage::Format_RGBA8888_Premultiplied;

// Where R, G, B and A lie in a 4-byte pixel of the source.
using ChannelOrder = std::array<int, 4>;
constexpr ChannelOrder kRGBA{0, 1, 2, 3};
// 0xAARRGGBB words in memory (Qt's RGB32 and ARGB32 formats).
constexpr ChannelOrder kARGBWord =
    Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? ChannelOrder{2, 1, 0, 3} : ChannelOrder{1, 2, 3, 0};

// The source as premultiplied (or opaque) 4-byte pixels with their channel order. Screen grabs
// (RGB32) are read as they are: converting a whole grab first would cost a second copy of it.
QImage premultipliedPixels(const QImage& image, ChannelOrder& order)
{
    switch (image.format()) {
    case QImage::Format_RGBA8888_Premultiplied:
    case QImage::Format_RGBX8888:
        order = kRGBA;
        return image;
    case QImage::Format_ARGB32_Premultiplied:
    case QImage::Format_RGB32:
        order = kARGBWord;
        return image;
    default:
        order = kRGBA;
        return image.convertToFormat(kFormat);
    }
}

// One row of pixels in the source's channel order, written as R, G, B, A.
void copyRow(const std::uint8_t* in, std::uint8_t* out, int width, const ChannelOrder& order)
{
    if (order == kRGBA) {
        std::memcpy(out, in, std::size_t(width) * 4);
        return;
    }
    if (order == ChannelOrder{2, 1, 0, 3}) {
        for (int x = 0; x < width; ++x, in += 4, out += 4) {
            std::uint32_t p;
            std::memcpy(&p, in, 4);
            p = (p & 0xFF00FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16);
            std::memcpy(out, &p, 4);
        }
        return;
    }
    for (int x = 0; x < width; ++x, in += 4, out += 4) {
        for (int c = 0; c < 4; ++c) {
            out[c] = in[order[c]];
        }
    }
}
// Destination rows per piece of work on the thread pool.
constexpr int kBandRows = 32;

// The source pixels under each destination pixel of one axis, with the share of each.
struct Taps {
    std::vector<int> first; // per destination pixel: its first source pixel
    std::vector<int> count; // ... how many it covers
    std::vector<int> offset; // ... and where its shares start in weight
    std::vector<float> weight; // shares of the covered source pixels, summing to 1
};

Taps areaTaps(int sourceLength, int destinationLength)
{
    Taps taps;
    const double ratio = double(sourceLength) / destinationLength;
    std::vector<double> shares;
    for (int j = 0; j < destinationLength; ++j) {
        const double lo = j * ratio;
        const double hi = std::min((j + 1) * ratio, double(sourceLength));
        const int first = std::min(int(std::floor(lo)), sourceLength - 1);
        const int last = std::clamp(int(std::ceil(hi)) - 1, first, sourceLength - 1);
        taps.first.push_back(first);
        taps.count.push_back(last - first + 1);
        taps.offset.push_back(int(taps.weight.size()));
        shares.clear();
        double sum = 0;
        for (int i = first; i <= last; ++i) {
            shares.push_back(std::max(0.0, std::min(hi, i + 1.0) - std::max(lo, double(i))));
            sum += shares.back();
        }
        for (double share : shares) {
            taps.weight.push_back(sum > 0 ? float(share / sum) : 1.0f / float(shares.size()));
        }
    }
    return taps;
}

// Runs work(firstRow, endRow) over bands of the destination rows on the thread pool.
template <class Work>
void inBands(int rows, const Work& work)
{
    std::vector<int> starts;
    for (int y = 0; y < rows; y += kBandRows) {
        starts.push_back(y);
    }
    QtConcurrent::blockingMap(starts, [&](int start) { work(start, std::min(start + kBandRows, rows)); });
}

// Adds a row of source pixels into sums of kx-pixel blocks, per channel in source order.
template <int Kx>
void addBlocks(const std::uint8_t* in, std::uint32_t* acc, int blocks, int kx)
{
    const int k = Kx > 0 ? Kx : kx;
    for (int x = 0; x < blocks; ++x, acc += 4) {
        for (int i = 0; i < k; ++i, in += 4) {
            acc[0] += in[0];
            acc[1] += in[1];
            acc[2] += in[2];
            acc[3] += in[3];
        }
    }
}

// Whole multiples (a grab at a backing scale of 2 or 3): each destination pixel is the rounded
// mean of a kx x ky block, in integers.
void blockMean(const QImage& source, QImage& destination, int kx, int ky, const ChannelOrder& order)
{
    const int dw = destination.width();
    const std::uint32_t n = std::uint32_t(kx * ky);
    if (kx == 2 && ky == 2) {
        // The common HiDPI grab, written out so the compiler can vectorise it.
        inBands(destination.height(), [&](int from, int to) {
            for (int y = from; y < to; ++y) {
                const std::uint8_t* a = source.constScanLine(2 * y);
                const std::uint8_t* b = source.constScanLine(2 * y + 1);
                std::uint8_t* out = destination.scanLine(y);
                for (int x = 0; x < dw; ++x, a += 8, b += 8, out += 4) {
                    for (int c = 0; c < 4; ++c) {
                        const int s = order[c];
                        out[c] = std::uint8_t((a[s] + a[s + 4] + b[s] + b[s + 4] + 2u) >> 2);
                    }
                }
            }
        });
        return;
    }
    inBands(destination.height(), [&](int from, int to) {
        std::vector<std::uint32_t> sum(std::size_t(dw) * 4);
        for (int y = from; y < to; ++y) {
            std::fill(sum.begin(), sum.end(), 0u);
            for (int r = 0; r < ky; ++r) {
                const std::uint8_t* in = source.constScanLine(y * ky + r);
                if (kx == 2) {
                    addBlocks<2>(in, sum.data(), dw, kx);
                } else {
                    addBlocks<0>(in, sum.data(), dw, kx);
                }
            }
            std::uint8_t* out = destination.scanLine(y);
            const std::uint32_t* acc = sum.data();
            for (int x = 0; x < dw; ++x, acc += 4, out += 4) {
                for (int c = 0; c < 4; ++c) {
                    out[c] = std::uint8_t((acc[order[c]] + n / 2) / n);
                }
            }
        }
    });
}

// Any other ratio (1.25, 1.5, a side cut to 4096 pixels): shares of partly covered pixels.
void fractionalMean(const QImage& source, QImage& destination, const ChannelOrder& order)
{
    const int sw = source.width();
    const int dw = destination.width();
    const Taps columns = areaTaps(sw, dw);
    const Taps rows = areaTaps(source.height(), destination.height());
    inBands(destination.height(), [&](int from, int to) {
        // One destination row at a time: the covered source rows summed by their shares into a
        // row of floats, then reduced along x.
        std::vector<float> sum(std::size_t(sw) * 4);
        for (int y = from; y < to; ++y) {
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
                    out[c] = std::uint8_t(std::clamp(std::lround(pixel[order[c]]), 0L, 255L));
                }
            }
        }
    });
}

} // namespace

void resampleByArea(const QImage& image, QImage& destination)
{
    const int dw = destination.width();
    const int dh = destination.height();
    if (image.isNull() || dw <= 0 || dh <= 0 || destination.format() != kFormat) {
        return;
    }
    // Averages are taken over premultiplied values, so transparent pixels add no colour.
    ChannelOrder order;
    const QImage source = premultipliedPixels(image, order);
    const int sw = source.width();
    const int sh = source.height();
    if (sw == dw && sh == dh) {
        for (int y = 0; y < dh; ++y) {
            copyRow(source.constScanLine(y), destination.scanLine(y), dw, order);
        }
    } else if (sw % dw == 0 && sh % dh == 0) {
        blockMean(source, destination, sw / dw, sh / dh, order);
    } else {
        fractionalMean(source, destination, order);
    }
}

} // namespace vq::inspection
