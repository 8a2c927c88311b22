/*
 * Turns a row of pixel bytes into a PNG filter byte followed by differences from a prediction made
 * out of neighbouring bytes. A fixed rule writes straight into the caller's buffer; an adaptive
 * one tries its candidates in scratch memory and copies out the row with the smallest sum. The
 * loops predict from unfiltered bytes, so the previous row must be passed as it was before
 * filtering. Adaptive calls overwrite the same scratch rows, so one object must not serve two
 * threads at once.
 */
#include "foundation/png/RowFilter.h"

#include <cstdlib>
#include <cstring>
#include <span>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace vq::foundation::png {

namespace {

// Each filter writes out[0, n) from the row and the row above; bpp is the distance to the pixel
// on the left, which counts as zero before the row starts.

// Sub and Up are the filters that run on every capture: sixteen bytes at a time where SSE2 is
// there (always, on x86-64), since the compiler leaves these loops scalar at -O2.
void filterSub(const uchar* __restrict row, qsizetype n, int bpp, uchar* __restrict out)
{
    // The first pixel has no left neighbour, so its bytes go out unchanged; n must be at least
    // bpp.
    std::memcpy(out, row, bpp);
    qsizetype i = bpp;
#ifdef __SSE2__
    for (; i + 16 <= n; i += 16) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
        const __m128i left = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i - bpp));
        // Differences wrap modulo 256 as in the scalar tail: 3 - 5 is stored as 254. The left
        // bytes come from row, not out, so the sixteen lanes don't depend on each other.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_sub_epi8(here, left));
    }
#endif
    for (; i < n; ++i) {
        out[i] = uchar(row[i] - row[i - bpp]);
    }
}

void filterUp(const uchar* __restrict row, const uchar* __restrict up, qsizetype n, uchar* __restrict out)
{
    qsizetype i = 0;
#ifdef __SSE2__
    for (; i + 16 <= n; i += 16) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
        const __m128i above = _mm_loadu_si128(reinterpret_cast<const __m128i*>(up + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_sub_epi8(here, above));
    }
#endif
    for (; i < n; ++i) {
        out[i] = uchar(row[i] - up[i]);
    }
}

void filterAverage(const uchar* __restrict row, const uchar* __restrict up, qsizetype n, int bpp, uchar* __restrict out)
{
    for (qsizetype i = 0; i < bpp; ++i) {
        out[i] = uchar(row[i] - (up[i] >> 1));
    }
    for (qsizetype i = bpp; i < n; ++i) {
        // The sum is an int, so no carry is lost before halving: 200 and 100 give 150.
        out[i] = uchar(row[i] - ((row[i - bpp] + up[i]) >> 1));
    }
}

inline uchar paethPredictor(int a, int b, int c)
{
    // Distances from the estimate a + b - c to a, b and c, simplified. For a = 10, b = 20, c = 12
    // they are 8, 2 and 6, so b is predicted. Ties go to a, then b, an order the PNG format fixes,
    // so decoders rely on it.
    const int pa = std::abs(b - c);
    const int pb = std::abs(a - c);
    const int pc = std::abs(a + b - 2 * c);
    return uchar(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

void filterPaeth(const uchar* __restrict row, const uchar* __restrict up, qsizetype n, int bpp, uchar* __restrict out)
{
    for (qsizetype i = 0; i < bpp; ++i) {
        // With a and c both zero the predictor comes out as b, so the first pixel needs only the
        // byte above.
        out[i] = uchar(row[i] - up[i]);
    }
    for (qsizetype i = bpp; i < n; ++i) {
        out[i] = uchar(row[i] - paethPredictor(row[i - bpp], up[i], up[i - bpp]));
    }
}

quint64 sumOfMagnitudes(const uchar* bytes, qsizetype n)
{
    quint64 sum = 0;
    for (qsizetype i = 0; i < n; ++i) {
        // A byte of 255 counts as -1 and adds 1; 128 counts as -128 and adds 128, which still fits
        // a uchar.
        sum += uchar(std::abs(qint8(bytes[i])));
    }
    return sum;
}

} // namespace

RowFilter::RowFilter(FilterRule rule, qsizetype rowBytes, int bytesPerPixel)
    : m_rule(rule), m_rowBytes(rowBytes), m_bpp(bytesPerPixel), m_zeros(rowBytes, 0)
{
    if (rule == FilterRule::UpOrSubOrPaeth || rule == FilterRule::AnyOfFive) {
        m_scratch.resize(2 * (rowBytes + 1));
    }
}

void RowFilter::filter(const uchar* row, const uchar* previous, uchar* out)
{
    const uchar* up = previous ? previous : m_zeros.data();
    switch (m_rule) {
    case FilterRule::None:
        return apply(Filter::None, row, up, out);
    case FilterRule::Sub:
        return apply(Filter::Sub, row, up, out);
    case FilterRule::Up:
        return apply(Filter::Up, row, up, out);
    case FilterRule::Paeth:
        return apply(Filter::Paeth, row, up, out);
    case FilterRule::UpOrSubOrPaeth:
    case FilterRule::AnyOfFive:
        break;
    }
    static constexpr Filter kAll[] = {Filter::None, Filter::Sub, Filter::Up, Filter::Average, Filter::Paeth};
    static constexpr Filter kCheap[] = {Filter::Up, Filter::Sub, Filter::Paeth};
    const std::span<const Filter> candidates =
        m_rule == FilterRule::AnyOfFive ? std::span<const Filter>(kAll) : std::span<const Filter>(kCheap);
    // The best row so far sits in best; each new candidate is written to the other buffer.
    uchar* best = m_scratch.data();
    uchar* trial = best + m_rowBytes + 1;
    // Starting from the largest value lets the first candidate win, and the strict comparison
    // below keeps the earlier one on a tie, so the order of the lists matters.
    quint64 bestSum = ~quint64(0);
    for (Filter candidate : candidates) {
        apply(candidate, row, up, trial);
        const quint64 sum = sumOfMagnitudes(trial + 1, m_rowBytes);
        if (sum < bestSum) {
            bestSum = sum;
            std::swap(best, trial);
        }
    }
    std::memcpy(out, best, m_rowBytes + 1);
}

void RowFilter::apply(Filter filter, const uchar* row, const uchar* up, uchar* out) const
{
    out[0] = uchar(filter);
    uchar* data = out + 1;
    switch (filter) {
    case Filter::None:
        std::memcpy(data, row, m_rowBytes);
        break;
    case Filter::Sub:
        filterSub(row, m_rowBytes, m_bpp, data);
        break;
    case Filter::Up:
        filterUp(row, up, m_rowBytes, data);
        break;
    case Filter::Average:
        filterAverage(row, up, m_rowBytes, m_bpp, data);
        break;
    case Filter::Paeth:
        filterPaeth(row, up, m_rowBytes, m_bpp, data);
        break;
    }
}

} // namespace vq::foundation::png
