#pragma once

#include "inspection/BoxCandidates.h"
#include "inspection/ChannelDistance.h"
#include "inspection/EdgeCache.h"

#include <QtGlobal>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace vq::inspection {

// A read-only view of the detector's RGBA bytes with the pixel edge tests, written once for
// both line directions. Vertical names the direction of the line: a horizontal line (the edge
// between two rows) runs along x and lies at a row; a vertical line runs along y and lies at a
// column. "along" is the coordinate along the line, "across" the line's own position.
// Inline because the tests run many thousand times per pointer move.
struct PixelGrid {
    const std::uint8_t* bytes = nullptr;
    int width = 0;
    int height = 0;
    // The answers of isEdge kept between questions (optional): the box search asks about the
    // same lines on every pointer move.
    EdgeCache* cache = nullptr;

    static constexpr int kSharpStep = 13; // more than this between neighbours is an edge
    static constexpr int kSoftStep = 18; // at least this across two lines is a soft edge ...
    static constexpr int kFlatSide = 6; // ... when its outer side varies by less than this
    static constexpr int kScoreSamples = 24;
    static constexpr int kTraceStep = 2;
    static constexpr int kTraceMisses = 9;
    // The R, G and B bytes of a pixel read as one word; alpha is ignored.
    static constexpr std::uint32_t kColourMask = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? 0x00FFFFFFu : 0xFFFFFF00u;

    // Plain interface areas are mostly runs of one colour: a cheap test before the distance.
    static bool sameColour(const std::uint8_t* a, const std::uint8_t* b)
    {
        std::uint32_t wa;
        std::uint32_t wb;
        std::memcpy(&wa, a, 4);
        std::memcpy(&wb, b, 4);
        return ((wa ^ wb) & kColourMask) == 0;
    }

    const std::uint8_t* at(int x, int y) const { return bytes + 4 * (static_cast<qsizetype>(y) * width + x); }

    template <bool Vertical>
    const std::uint8_t* at(int along, int across) const
    {
        return Vertical ? at(across, along) : at(along, across);
    }
    template <bool Vertical>
    int alongLimit() const
    {
        return Vertical ? height : width;
    }
    template <bool Vertical>
    int acrossLimit() const
    {
        return Vertical ? width : height;
    }

    // The edge between lines across - 1 and across, at one position along it: a sharp step, or
    // a step spread over two lines whose outer side is flat.
    template <bool Vertical>
    bool isEdge(int along, int across, bool outsideBefore) const
    {
        const int acrossEnd = acrossLimit<Vertical>();
        const int alongEnd = alongLimit<Vertical>();
        if (bytes == nullptr || !(0 < across && across < acrossEnd && 0 <= along && along < alongEnd)) {
            return false;
        }
        if (cache) {
            return cache->test<Vertical>(*this, along, across, outsideBefore);
        }
        return computeEdge<Vertical>(along, across, outsideBefore);
    }

    // isEdge without the cache, for a position inside the grid (0 < across).
    template <bool Vertical>
    bool computeEdge(int along, int across, bool outsideBefore) const
    {
        const int acrossEnd = acrossLimit<Vertical>();
        const int alongEnd = alongLimit<Vertical>();
        const std::uint8_t* before = at<Vertical>(along, across - 1);
        const std::uint8_t* here = at<Vertical>(along, across);
        if (!sameColour(before, here) && channelDistance(before, here) > kSharpStep) {
            return true;
        }
        if (across == 1 || across + 1 >= acrossEnd) {
            return false;
        }
        const std::uint8_t* twoBefore = at<Vertical>(along, across - 2);
        const std::uint8_t* after = at<Vertical>(along, across + 1);
        if (sameColour(twoBefore, after) || channelDistance(twoBefore, after) < kSoftStep) {
            return false;
        }
        const int outer = outsideBefore ? across - 2 : across + 1;
        const int along2 = along + 2 < alongEnd ? along + 2 : (along >= 2 ? along - 2 : 0);
        return channelDistance(at<Vertical>(along, outer), at<Vertical>(along2, outer)) < kFlatSide;
    }

    // The share of 24 samples over start + inset ... end - inset that find the edge at the line
    // or one line either side of it.
    template <bool Vertical>
    double edgeScore(int across, bool outsideBefore, int start, int inset, int end) const
    {
        const int a = start + inset;
        const int b = end - inset;
        if (a >= b) {
            return 0;
        }
        int hits = 0;
        for (int j = 0; j < kScoreSamples; ++j) {
            const int along = a + ((b - a) * j) / (kScoreSamples - 1);
            if (isEdge<Vertical>(along, across, outsideBefore) || isEdge<Vertical>(along, across - 1, outsideBefore)
                || isEdge<Vertical>(along, across + 1, outsideBefore)) {
                ++hits;
            }
        }
        return static_cast<double>(hits) / kScoreSamples;
    }

    // Follows the edge at across from start toward limit in steps of 2, never past the limit,
    // until 9 tests in a row miss.
    template <bool Vertical>
    EdgeTrace trace(int direction, int limit, int start, int across, bool outsideBefore) const
    {
        EdgeTrace result{start, 0, 0};
        int misses = 0;
        int pos = start;
        while (direction > 0 ? pos < limit : pos > limit) {
            pos = direction > 0 ? std::min(pos + kTraceStep, limit) : std::max(pos - kTraceStep, limit);
            ++result.tests;
            if (isEdge<Vertical>(pos, across, outsideBefore)) {
                ++result.hits;
                result.end = pos;
                misses = 0;
            } else if (++misses == kTraceMisses) {
                break;
            }
        }
        return result;
    }
};

template <bool Vertical>
bool EdgeCache::test(const PixelGrid& grid, int along, int across, bool outsideBefore)
{
    Plane& plane = m_planes[(Vertical ? 2 : 0) + (outsideBefore ? 1 : 0)];
    if (plane.bits.empty()) {
        plane.words = (grid.alongLimit<Vertical>() + 63) / 64;
        const std::size_t count = std::size_t(plane.words) * std::size_t(grid.acrossLimit<Vertical>());
        plane.bits.assign(count, 0);
        plane.known.assign((count + 63) / 64, 0);
    }
    const std::size_t word = std::size_t(across) * std::size_t(plane.words) + std::size_t(along / 64);
    std::uint64_t& known = plane.known[word / 64];
    const std::uint64_t knownBit = std::uint64_t(1) << (word % 64);
    if (!(known & knownBit)) {
        // The 64 answers of this word at once: the neighbouring ones are asked next.
        const int first = along / 64 * 64;
        const int last = std::min(first + 64, grid.alongLimit<Vertical>());
        std::uint64_t bits = 0;
        for (int a = first; a < last; ++a) {
            bits |= std::uint64_t(grid.computeEdge<Vertical>(a, across, outsideBefore)) << (a - first);
        }
        plane.bits[word] = bits;
        known |= knownBit;
    }
    return (plane.bits[word] >> (along % 64)) & 1;
}

} // namespace vq::inspection
