#include "recording/media/PixelConversion.h"

#include <immintrin.h>

namespace vq::recording {

namespace {

// BT.601 in 15-bit fixed point, scaled to the limited range (219 luma and 224 chroma steps).
constexpr int kShift = 15;
constexpr int kRY = 8414, kGY = 16519, kBY = 3208;
constexpr int kRU = -4857, kGU = -9535, kBU = 14392;
constexpr int kRV = 14392, kGV = -12052, kBV = -2340;
constexpr int kLumaOffset = (16 << kShift) + (1 << (kShift - 1));
constexpr int kChromaOffset = (128 << kShift) + (1 << (kShift - 1));

inline uint8_t luma(const uint8_t* p)
{
    return uint8_t((kRY * p[2] + kGY * p[1] + kBY * p[0] + kLumaOffset) >> kShift);
}

// Columns [firstColumn, width) of one pair of rows; firstColumn is even.
__attribute__((optimize("O3"))) void convertRowPair(const uint8_t* top, const uint8_t* bottom, int firstColumn,
                                                    int width, uint8_t* y0, uint8_t* y1, uint8_t* uRow, uint8_t* vRow)
{
    for (int x = firstColumn; x < width; ++x) {
        y0[x] = luma(top + 4 * x);
        y1[x] = luma(bottom + 4 * x);
    }
    for (int x = firstColumn / 2; x < width / 2; ++x) {
        const uint8_t* a = top + 8 * x;
        const uint8_t* b = bottom + 8 * x;
        const int blue = (a[0] + a[4] + b[0] + b[4] + 2) >> 2;
        const int green = (a[1] + a[5] + b[1] + b[5] + 2) >> 2;
        const int red = (a[2] + a[6] + b[2] + b[6] + 2) >> 2;
        uRow[x] = uint8_t((kRU * red + kGU * green + kBU * blue + kChromaOffset) >> kShift);
        vRow[x] = uint8_t((kRV * red + kGV * green + kBV * blue + kChromaOffset) >> kShift);
    }
}

// The same arithmetic on 32 pixels at a time with AVX2, so the results are identical; the columns
// left over go through convertRowPair.
#define VQ_AVX2 __attribute__((target("avx2")))

// Eight pixels' luma as 32-bit values, in order.
VQ_AVX2 inline __m256i luma8(__m256i pixels, __m256i coefficients, __m256i offset)
{
    const __m256i zero = _mm256_setzero_si256();
    // unpacklo: pixels 0, 1 | 4, 5; unpackhi: 2, 3 | 6, 7; each B G R X in 16 bits.
    const __m256i low = _mm256_madd_epi16(_mm256_unpacklo_epi8(pixels, zero), coefficients);
    const __m256i high = _mm256_madd_epi16(_mm256_unpackhi_epi8(pixels, zero), coefficients);
    return _mm256_srli_epi32(_mm256_add_epi32(_mm256_hadd_epi32(low, high), offset), kShift);
}

// Four chroma samples from eight pixels of two rows: U0 U1 V0 V1 | U2 U3 V2 V3 as 32-bit values.
VQ_AVX2 inline __m256i chroma8(__m256i top, __m256i bottom, __m256i uCoefficients, __m256i vCoefficients,
                               __m256i offset)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i low = _mm256_add_epi16(_mm256_unpacklo_epi8(top, zero), _mm256_unpacklo_epi8(bottom, zero));
    const __m256i high = _mm256_add_epi16(_mm256_unpackhi_epi8(top, zero), _mm256_unpackhi_epi8(bottom, zero));
    // Horizontal neighbours: the low 64 bits of each lane then hold one 2x2 sum.
    const __m256i pairsLow = _mm256_add_epi16(low, _mm256_srli_si256(low, 8));
    const __m256i pairsHigh = _mm256_add_epi16(high, _mm256_srli_si256(high, 8));
    // Blocks 0, 1 | 2, 3, each the rounded mean B G R X.
    const __m256i means =
        _mm256_srli_epi16(_mm256_add_epi16(_mm256_unpacklo_epi64(pairsLow, pairsHigh), _mm256_set1_epi16(2)), 2);
    const __m256i u = _mm256_madd_epi16(means, uCoefficients);
    const __m256i v = _mm256_madd_epi16(means, vCoefficients);
    return _mm256_srli_epi32(_mm256_add_epi32(_mm256_hadd_epi32(u, v), offset), kShift);
}

VQ_AVX2 void convertRowPairAVX2(const uint8_t* top, const uint8_t* bottom, int width, uint8_t* y0, uint8_t* y1,
                                uint8_t* uRow, uint8_t* vRow)
{
    const __m256i yCoefficients =
        _mm256_setr_epi16(kBY, kGY, kRY, 0, kBY, kGY, kRY, 0, kBY, kGY, kRY, 0, kBY, kGY, kRY, 0);
    const __m256i uCoefficients =
        _mm256_setr_epi16(kBU, kGU, kRU, 0, kBU, kGU, kRU, 0, kBU, kGU, kRU, 0, kBU, kGU, kRU, 0);
    const __m256i vCoefficients =
        _mm256_setr_epi16(kBV, kGV, kRV, 0, kBV, kGV, kRV, 0, kBV, kGV, kRV, 0, kBV, kGV, kRV, 0);
    const __m256i lumaOffset = _mm256_set1_epi32(kLumaOffset);
    const __m256i chromaOffset = _mm256_set1_epi32(kChromaOffset);
    // Packing works per 128-bit lane; this puts the 32-bit groups back in order.
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    // Within a lane, the U words first, then the V words.
    const __m256i splitUV = _mm256_setr_epi8(0, 1, 4, 5, 8, 9, 12, 13, 2, 3, 6, 7, 10, 11, 14, 15, 0, 1, 4, 5, 8, 9, 12,
                                             13, 2, 3, 6, 7, 10, 11, 14, 15);
    int x = 0;
    for (; x + 32 <= width; x += 32) {
        __m256i t[4], b[4];
        for (int i = 0; i < 4; ++i) {
            t[i] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(top + 4 * (x + 8 * i)));
            b[i] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bottom + 4 * (x + 8 * i)));
        }
        for (int row = 0; row < 2; ++row) {
            const __m256i* p = row == 0 ? t : b;
            const __m256i first =
                _mm256_packus_epi32(luma8(p[0], yCoefficients, lumaOffset), luma8(p[1], yCoefficients, lumaOffset));
            const __m256i second =
                _mm256_packus_epi32(luma8(p[2], yCoefficients, lumaOffset), luma8(p[3], yCoefficients, lumaOffset));
            const __m256i bytes = _mm256_permutevar8x32_epi32(_mm256_packus_epi16(first, second), order);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>((row == 0 ? y0 : y1) + x), bytes);
        }
        const __m256i first = _mm256_packus_epi32(chroma8(t[0], b[0], uCoefficients, vCoefficients, chromaOffset),
                                                  chroma8(t[1], b[1], uCoefficients, vCoefficients, chromaOffset));
        const __m256i second = _mm256_packus_epi32(chroma8(t[2], b[2], uCoefficients, vCoefficients, chromaOffset),
                                                   chroma8(t[3], b[3], uCoefficients, vCoefficients, chromaOffset));
        // Sixteen U and sixteen V bytes, as pairs; ordered, split within each lane, then lanes
        // regrouped into U0..15 | V0..15.
        __m256i samples = _mm256_permutevar8x32_epi32(_mm256_packus_epi16(first, second), order);
        samples = _mm256_permute4x64_epi64(_mm256_shuffle_epi8(samples, splitUV), 0xD8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(uRow + x / 2), _mm256_castsi256_si128(samples));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(vRow + x / 2), _mm256_extracti128_si256(samples, 1));
    }
    convertRowPair(top, bottom, x, width, y0, y1, uRow, vRow);
}

// The same arithmetic with AVX-512 byte dot products: each 15-bit coefficient is split into
// 256 * high + low with both halves signed bytes, so two VNNI dot products over a pixel's four
// bytes give the exact weighted sum with no widening or horizontal adds.
#define VQ_AVX512 __attribute__((target("avx512f,avx512bw,avx512vnni")))

struct SplitCoefficient {
    int8_t high;
    int8_t low;
};

constexpr SplitCoefficient split(int c)
{
    const int high = (c >= 0 ? c + 128 : c - 127) / 256;
    return {int8_t(high), int8_t(c - 256 * high)};
}

constexpr bool splitsExactly(int c)
{
    const int high = (c >= 0 ? c + 128 : c - 127) / 256;
    const int low = c - 256 * high;
    return high >= -128 && high <= 127 && low >= -128 && low <= 127;
}

static_assert(splitsExactly(kRY) && splitsExactly(kGY) && splitsExactly(kBY) && splitsExactly(kRU) && splitsExactly(kGU)
              && splitsExactly(kBU) && splitsExactly(kRV) && splitsExactly(kGV) && splitsExactly(kBV));

// GCC 12 warns that the plain forms of some AVX-512 intrinsics read an undefined register; the
// zero-masked forms with every lane kept are the same instructions.
constexpr __mmask8 kAllQwords = 0xFF;
constexpr __mmask16 kAllDwords = 0xFFFF;
constexpr __mmask32 kAllWords = 0xFFFFFFFF;

// One dword of byte weights for B G R X (X weighs nothing).
constexpr int32_t weights(int b, int g, int r, bool high)
{
    const auto pick = [high](int c) { return uint8_t(high ? split(c).high : split(c).low); };
    return int32_t(uint32_t(pick(b)) | uint32_t(pick(g)) << 8 | uint32_t(pick(r)) << 16);
}

// Sixteen dwords of B G R X bytes to sixteen weighted sums, shifted down.
VQ_AVX512 inline __m128i weigh16(__m512i pixels, __m512i high, __m512i low, __m512i offset)
{
    const __m512i upper = _mm512_dpbusd_epi32(_mm512_setzero_si512(), pixels, high);
    const __m512i sum =
        _mm512_dpbusd_epi32(_mm512_add_epi32(offset, _mm512_maskz_slli_epi32(kAllDwords, upper, 8)), pixels, low);
    // Every sum lies within 16..240 after the shift: truncating to bytes saturates nothing.
    return _mm512_maskz_cvtepi32_epi8(kAllDwords, _mm512_maskz_srli_epi32(kAllDwords, sum, kShift));
}

// Eight 2x2 blocks from sixteen pixels of two rows: each block's rounded mean B G R X.
VQ_AVX512 inline __m256i blockMeans(__m512i top, __m512i bottom)
{
    // B0 B1 G0 G1 R0 R1 X0 X1 per pixel pair, so one byte multiply-add sums each pair's channel.
    const __m512i pairChannels =
        _mm512_maskz_broadcast_i32x4(kAllDwords, _mm_setr_epi8(0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15));
    const __m512i ones = _mm512_set1_epi8(1);
    const __m512i sums = _mm512_add_epi16(_mm512_maddubs_epi16(_mm512_shuffle_epi8(top, pairChannels), ones),
                                          _mm512_maddubs_epi16(_mm512_shuffle_epi8(bottom, pairChannels), ones));
    return _mm512_maskz_cvtepi16_epi8(
        kAllWords, _mm512_maskz_srli_epi16(kAllWords, _mm512_add_epi16(sums, _mm512_set1_epi16(2)), 2));
}

VQ_AVX512 void convertRowPairAVX512(const uint8_t* top, const uint8_t* bottom, int width, uint8_t* y0, uint8_t* y1,
                                    uint8_t* uRow, uint8_t* vRow)
{
    const __m512i yHigh = _mm512_set1_epi32(weights(kBY, kGY, kRY, true));
    const __m512i yLow = _mm512_set1_epi32(weights(kBY, kGY, kRY, false));
    const __m512i uHigh = _mm512_set1_epi32(weights(kBU, kGU, kRU, true));
    const __m512i uLow = _mm512_set1_epi32(weights(kBU, kGU, kRU, false));
    const __m512i vHigh = _mm512_set1_epi32(weights(kBV, kGV, kRV, true));
    const __m512i vLow = _mm512_set1_epi32(weights(kBV, kGV, kRV, false));
    const __m512i lumaOffset = _mm512_set1_epi32(kLumaOffset);
    const __m512i chromaOffset = _mm512_set1_epi32(kChromaOffset);
    int x = 0;
    for (; x + 32 <= width; x += 32) {
        const __m512i t0 = _mm512_loadu_si512(top + 4 * x);
        const __m512i t1 = _mm512_loadu_si512(top + 4 * x + 64);
        const __m512i b0 = _mm512_loadu_si512(bottom + 4 * x);
        const __m512i b1 = _mm512_loadu_si512(bottom + 4 * x + 64);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(y0 + x), weigh16(t0, yHigh, yLow, lumaOffset));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(y0 + x + 16), weigh16(t1, yHigh, yLow, lumaOffset));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(y1 + x), weigh16(b0, yHigh, yLow, lumaOffset));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(y1 + x + 16), weigh16(b1, yHigh, yLow, lumaOffset));
        const __m512i left = _mm512_maskz_inserti64x4(kAllQwords, _mm512_setzero_si512(), blockMeans(t0, b0), 0);
        const __m512i means = _mm512_maskz_inserti64x4(kAllQwords, left, blockMeans(t1, b1), 1);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(uRow + x / 2), weigh16(means, uHigh, uLow, chromaOffset));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(vRow + x / 2), weigh16(means, vHigh, vLow, chromaOffset));
    }
    convertRowPair(top, bottom, x, width, y0, y1, uRow, vRow);
}

bool hasAVX2()
{
    static const bool supported = __builtin_cpu_supports("avx2");
    return supported;
}

bool hasAVX512()
{
    static const bool supported =
        __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vnni");
    return supported;
}

PixelLoops widestLoops()
{
    return hasAVX512() ? PixelLoops::avx512 : hasAVX2() ? PixelLoops::avx2 : PixelLoops::plain;
}

} // namespace

bool pixelLoopsSupported(PixelLoops loops)
{
    switch (loops) {
    case PixelLoops::avx2:
        return hasAVX2();
    case PixelLoops::avx512:
        return hasAVX512();
    case PixelLoops::plain:
    case PixelLoops::widest:
        break;
    }
    return true;
}

void convertBGRXToI420(const uint8_t* bgrx, int stride, int width, int firstRow, int endRow, uint8_t* y, int yStride,
                       uint8_t* u, int uStride, uint8_t* v, int vStride, PixelLoops loops)
{
    if (loops == PixelLoops::widest || !pixelLoopsSupported(loops)) {
        loops = widestLoops();
    }
    for (int row = firstRow; row + 1 < endRow; row += 2) {
        const uint8_t* top = bgrx + static_cast<long>(row) * stride;
        const uint8_t* bottom = top + stride;
        uint8_t* y0 = y + static_cast<long>(row) * yStride;
        uint8_t* y1 = y0 + yStride;
        uint8_t* uRow = u + static_cast<long>(row / 2) * uStride;
        uint8_t* vRow = v + static_cast<long>(row / 2) * vStride;
        switch (loops) {
        case PixelLoops::avx512:
            convertRowPairAVX512(top, bottom, width, y0, y1, uRow, vRow);
            break;
        case PixelLoops::avx2:
            convertRowPairAVX2(top, bottom, width, y0, y1, uRow, vRow);
            break;
        case PixelLoops::plain:
        case PixelLoops::widest:
            convertRowPair(top, bottom, 0, width, y0, y1, uRow, vRow);
            break;
        }
    }
}

} // namespace vq::recording
