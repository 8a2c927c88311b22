#include "scroll/ScrollMatchVerification.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace vq::scroll {

namespace {

// Means over many rows are taken from integer sums, so that equal means compare equal.
double meanPerByte(std::int64_t total, int rows, const SampledFrame& frame)
{
    return double(total) / (double(rows) * double(frame.rowBytes()));
}

// The offset within 4 rows of offset whose aligned rows in the middle of the frame differ least.
// Every m is measured on every row of one window that stays clear of the bottom margin in both
// frames: rows sampled at a fixed step can all fall on blank lines of a regular layout, and a
// fixed footer of the previous frame can outvote the rows that line up.
int refineOffset(int offset, int h, const SampledFrame& a, const SampledFrame& b)
{
    const int lo = std::max(offset - 4, 4);
    const int hi = std::min(offset + 4, h - 24);
    const int start = h / 8;
    const int end = h - h / 10 - hi;
    if (hi < lo || end - start < 24) {
        return offset;
    }
    int refined = offset;
    std::int64_t bestTotal = std::numeric_limits<std::int64_t>::max();
    for (int m = lo; m <= hi; ++m) {
        std::int64_t total = 0;
        for (int r = start; r < end; ++r) {
            total += rowDifferenceSum(a, r + m, b, r);
        }
        if (total < bestTotal) {
            bestTotal = total;
            refined = m;
        }
    }
    return refined;
}

// A row of a fixed bar: the same in both frames, and clearly closer to its unscrolled position
// than to its scrolled one; where the scrolled position lies outside the frame, nearly identical.
bool isFixedRow(int r, int offset, int h, const SampledFrame& a, const SampledFrame& b)
{
    const double same = rowDifference(a, r, b, r);
    if (same >= 14.0) {
        return false;
    }
    if (r + offset < h) {
        return rowDifference(a, r + offset, b, r) > same + 6.0 && changedSamples(a, r, b, r, 24) * 100 < 8 * a.columns;
    }
    return same < 1.0 && changedSamples(a, r, b, r, 12) == 0;
}

int headerRows(int offset, int h, const SampledFrame& a, const SampledFrame& b)
{
    const int limit = (45 * h) / 100;
    int rows = 0;
    while (rows < limit && isFixedRow(rows, offset, h, a, b)) {
        ++rows;
    }
    return rows;
}

int footerRows(int offset, int h, const SampledFrame& a, const SampledFrame& b)
{
    const int limit = std::max((45 * h) / 100, 1);
    int rows = 0;
    while (rows < limit && isFixedRow(h - 1 - rows, offset, h, a, b)) {
        ++rows;
    }
    return rows;
}

// A fixed bar is kept when it has content of its own, or when it is a flat colour that stands
// apart from the rows next to it; a flat band that runs on into the page is no bar.
// first is the band's first row; beyond is the row next to its inner edge, direction +1 or -1.
bool isFixedBar(const SampledFrame& a, int first, int rows, int beyond, int direction)
{
    if (rows < 8) {
        return false;
    }
    const std::uint8_t* reference = a.row(first);
    int differing = 0;
    for (int r = first; r < first + rows; ++r) {
        const std::uint8_t* line = a.row(r);
        for (int j = 0; j < a.columns; ++j) {
            differing += sampleDifference(line + 3 * j, reference) > 12 ? 1 : 0;
        }
    }
    if (differing >= std::max(3, rows * a.columns / 100)) {
        return true;
    }
    if (beyond < 0 || beyond >= a.height) {
        return false;
    }
    int looked = 0;
    int alike = 0;
    for (int k = 0, r = beyond; k < 6 && r >= 0 && r < a.height; ++k, r += direction) {
        const std::uint8_t* line = a.row(r);
        for (int j = 0; j < a.columns; ++j) {
            alike += sampleDifference(line + 3 * j, reference) <= 12 ? 1 : 0;
            ++looked;
        }
    }
    return looked > 0 && alike * 4 < looked;
}

bool isAccepted(int offset, int header, int footer, int h, const SampledFrame& a, const SampledFrame& b,
                double tolerance, double& meanAligned)
{
    const int overlap = h - footer - offset - header;
    const int step = overlap >= 60 ? overlap / 60 : 1;
    std::int64_t aligned = 0;
    std::int64_t unaligned = 0;
    std::int64_t changed = 0;
    int rows = 0;
    for (int r = header; r < h - footer - offset; r += step) {
        aligned += rowDifferenceSum(a, r + offset, b, r);
        unaligned += rowDifferenceSum(a, r, b, r);
        changed += changedSamples(a, r + offset, b, r, 24);
        ++rows;
    }
    if (rows == 0) {
        return false;
    }
    meanAligned = meanPerByte(aligned, rows, a);
    const double meanUnaligned = meanPerByte(unaligned, rows, a);
    const double meanChanged = double(changed) / (double(rows) * double(a.columns));
    return meanChanged < 0.22 && meanAligned < tolerance
        && (meanAligned < 0.72 * meanUnaligned || meanAligned + 4.0 < meanUnaligned);
}

// The join goes into a row near the bottom of the body that lines up well and lies in a flat
// stretch, so that a seam, if any, falls where nothing is drawn.
int joinDepth(int offset, int header, int footer, int h, const SampledFrame& a, const SampledFrame& b)
{
    const int overlap = h - footer - offset - header;
    if (overlap < 56) {
        return 0;
    }
    const int bottom = h - footer;
    const int from = std::max(header + offset + 8, bottom - std::min(overlap / 2, 76));
    const int to = bottom - std::min(overlap / 5, 20);
    if (to <= from) {
        return 0;
    }
    // cost = 3 d(A,c,B,c-o) + 0.12 (d(A,c,A,c-1) + d(A,c,A,c+1)), scaled by 100 x 3N to integers.
    std::int64_t bestCost = std::numeric_limits<std::int64_t>::max();
    int bestRow = from;
    for (int c = from; c <= to; ++c) {
        const std::int64_t cost = 300 * std::int64_t(rowDifferenceSum(a, c, b, c - offset))
            + 12 * (std::int64_t(rowDifferenceSum(a, c, a, c - 1)) + rowDifferenceSum(a, c, a, std::min(c + 1, h - 1)));
        if (cost < bestCost) {
            bestCost = cost;
            bestRow = c;
        }
    }
    return std::max(0, bottom - bestRow);
}

} // namespace

std::optional<ScrollMatch> verifyScrollMatch(int offset, int height, const SampledFrame& a, const SampledFrame& b,
                                             double tolerance, int knownHeader, int knownFooter)
{
    const int h = height;
    const int refined = refineOffset(offset, h, a, b);

    int header = headerRows(refined, h, a, b);
    int footer = footerRows(refined, h, a, b);
    if (!isFixedBar(a, 0, header, header, +1)) {
        header = 0;
    }
    if (!isFixedBar(a, h - footer, footer, h - footer - 1, -1)) {
        footer = 0;
    }
    header = std::max(header, knownHeader);
    footer = std::max(footer, knownFooter);

    if (h - footer - refined - header < 16) {
        return std::nullopt;
    }
    double meanAligned = 0.0;
    if (!isAccepted(refined, header, footer, h, a, b, tolerance, meanAligned)) {
        return std::nullopt;
    }
    return ScrollMatch{refined, header, footer, meanAligned, joinDepth(refined, header, footer, h, a, b)};
}

} // namespace vq::scroll
