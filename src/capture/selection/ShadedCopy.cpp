/*
 * Copies a picture row by row while scaling its colour channels by 255 - alpha and forcing the
 * result opaque, four pixels at a time where SSE2 is available and singly for the rest.
 */
#include "capture/selection/ShadedCopy.h"

#include "foundation/ByteMul.h"

#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace vq::capture {

namespace {

using foundation::byteMul;

// Both pointers are __restrict, so the two rows must not overlap.
void copyShadedRow(quint32* __restrict to, const quint32* __restrict from, int width, quint32 keep)
{
    int x = 0;
#ifdef __SSE2__
    const __m128i mask = _mm_set1_epi32(0x00ff00ff);
    const __m128i half = _mm_set1_epi16(0x80);
    const __m128i factor = _mm_set1_epi16(short(keep));
    const __m128i opaque = _mm_set1_epi32(int(0xff000000u));
    for (; x + 4 <= width; x += 4) {
        const __m128i v = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x)), opaque);
        __m128i ag = _mm_srli_epi16(v, 8);
        __m128i rb = _mm_and_si128(v, mask);
        ag = _mm_mullo_epi16(ag, factor);
        rb = _mm_mullo_epi16(rb, factor);
        // Divides by 255 with rounding, as (t + (t >> 8) + 128) >> 8: channel 200 with keep 153
        // gives 30600, then 120. The largest sum, 65407, still fits 16 bits.
        rb = _mm_add_epi16(rb, _mm_srli_epi16(rb, 8));
        ag = _mm_add_epi16(ag, _mm_srli_epi16(ag, 8));
        rb = _mm_srli_epi16(_mm_add_epi16(rb, half), 8);
        ag = _mm_andnot_si128(mask, _mm_add_epi16(ag, half));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + x), _mm_or_si128(_mm_or_si128(ag, rb), opaque));
    }
#endif
    for (; x < width; ++x) {
        to[x] = byteMul(from[x] | 0xff000000u, keep) | 0xff000000u;
    }
}

} // namespace

void copyShaded(uchar* to, qsizetype toStride, const uchar* from, qsizetype fromStride, int width, int height,
                int alpha)
{
    // Clamping holds keep within 0-255, which the 16-bit products rely on.
    const auto keep = quint32(255 - qBound(0, alpha, 255));
    for (int y = 0; y < height; ++y) {
        copyShadedRow(reinterpret_cast<quint32*>(to + toStride * y),
                      reinterpret_cast<const quint32*>(from + fromStride * y), width, keep);
    }
}

} // namespace vq::capture
