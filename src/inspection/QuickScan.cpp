#include "inspection/RulerBoxDetector.h"

namespace vq::inspection {

namespace {

constexpr int kSameColour = 16; // a channel distance up to this matches the seed
constexpr int kVoteReach = 6; // the vote looks 6 pixels to each side of the seed line
constexpr int kLastFeatureStep = 14; // the fifteenth differing line in a row ends the walk
constexpr int kMinWidth = 16;
constexpr int kMinHeight = 14;

// Walks from seed toward limit along the seed's line (a row unless Vertical) while the pixels
// keep the seed colour. A differing pixel is a small feature (a glyph, an icon) that is stepped
// over unless three quarters of the 13 pixels across the line at that spot differ too, which
// is a boundary, or the feature grows to 15 lines.
template <bool Vertical>
int growFromSeed(const PixelGrid& grid, const std::uint8_t* seedColour, int seed, int line, int limit, int direction)
{
    const int acrossEnd = grid.acrossLimit<Vertical>();
    int edge = seed;
    while (direction < 0 ? edge > limit : edge < limit) {
        int r = edge + direction;
        for (int i = 0;; ++i, r += direction) {
            if (channelDistance(grid.at<Vertical>(r, line), seedColour) <= kSameColour) {
                edge = r;
                break;
            }
            int n = 0;
            int differing = 0;
            for (int across = line - kVoteReach; across <= line + kVoteReach; ++across) {
                if (across < 0 || across >= acrossEnd) {
                    continue;
                }
                ++n;
                if (channelDistance(grid.at<Vertical>(r, across), seedColour) > kSameColour) {
                    ++differing;
                }
            }
            const bool boundary = n > 0 && 4 * differing >= 3 * n;
            if (boundary || i == kLastFeatureStep || (direction < 0 ? r <= limit : r >= limit)) {
                return edge;
            }
        }
    }
    return edge;
}

} // namespace

std::optional<PixelBox> RulerBoxDetector::quickScanBox(int seedX, int seedY, int minX, int maxX, int minY,
                                                       int maxY) const
{
    if (!holdsSeed(seedX, seedY, minX, maxX, minY, maxY)) {
        return std::nullopt;
    }
    const PixelGrid g = grid();
    const std::uint8_t* seedColour = g.at(seedX, seedY);
    const int left = growFromSeed<false>(g, seedColour, seedX, seedY, minX, -1);
    const int right = growFromSeed<false>(g, seedColour, seedX, seedY, maxX, +1);
    const int top = growFromSeed<true>(g, seedColour, seedY, seedX, minY, -1);
    const int bottom = growFromSeed<true>(g, seedColour, seedY, seedX, maxY, +1);
    if (right - left + 1 < kMinWidth || bottom - top + 1 < kMinHeight) {
        return std::nullopt;
    }
    return PixelBox{left, top, right, bottom};
}

} // namespace vq::inspection
