#pragma once

#include <QImage>

#include <cstdint>
#include <cstdlib>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vq::scroll {

// A frame reduced for matching: per row, the red, green and blue bytes of `columns` sampled
// pixels as a premultiplied RGBA bitmap holds them. Rows are padded with zeros to a multiple of
// 16 bytes so that two rows compare 16 bytes at a time; padding adds nothing to a difference.
struct SampledFrame {
    std::vector<std::uint8_t> bytes;
    int height = 0;
    int columns = 0; // N
    int stride = 0; // bytes per padded row

    int rowBytes() const { return 3 * columns; }
    const std::uint8_t* row(int r) const { return bytes.data() + std::size_t(r) * std::size_t(stride); }
};

// Samples every row of image at N columns (48 below 672 pixels of width, else min(w / 14, 128)),
// leaving a small margin at either side. Throws the bitmap factory's error ("图片过大或无法分配内存")
// for a frame no bitmap may hold.
SampledFrame sampleColumns(const QImage& image);

// Sum of absolute byte differences between row r of x and row s of y (x and y of one width).
inline int rowDifferenceSum(const SampledFrame& x, int r, const SampledFrame& y, int s)
{
    const std::uint8_t* a = x.row(r);
    const std::uint8_t* b = y.row(s);
#if defined(__SSE2__)
    __m128i total = _mm_setzero_si128();
    for (int i = 0; i < x.stride; i += 16) {
        const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
        const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        total = _mm_add_epi64(total, _mm_sad_epu8(va, vb));
    }
    return _mm_cvtsi128_si32(total) + _mm_cvtsi128_si32(_mm_srli_si128(total, 8));
#else
    int total = 0;
    for (int i = 0; i < x.stride; ++i) {
        total += std::abs(int(a[i]) - int(b[i]));
    }
    return total;
#endif
}

// d(x, r, y, s): the mean absolute difference per byte, 0 to 255.
inline double rowDifference(const SampledFrame& x, int r, const SampledFrame& y, int s)
{
    return double(rowDifferenceSum(x, r, y, s)) / double(x.rowBytes());
}

// The largest of the red, green and blue differences of two sampled pixels.
inline int sampleDifference(const std::uint8_t* p, const std::uint8_t* q)
{
    const int dr = std::abs(int(p[0]) - int(q[0]));
    const int dg = std::abs(int(p[1]) - int(q[1]));
    const int db = std::abs(int(p[2]) - int(q[2]));
    return dr > dg ? (dr > db ? dr : db) : (dg > db ? dg : db);
}

// How many of the N samples differ by more than threshold between row r of x and row s of y.
int changedSamples(const SampledFrame& x, int r, const SampledFrame& y, int s, int threshold);

} // namespace vq::scroll
