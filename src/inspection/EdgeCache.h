#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace vq::inspection {

struct PixelGrid;

// The pixel edge tests of one frozen picture, answered once and kept: one bit per position and
// line for each line direction and side, worked out 64 positions at a time when first asked.
// Each of the four planes takes one bit per pixel (about 1 MB at 3840 x 2160) when first used.
// Belongs to one detector and its pixels; not thread-safe.
class EdgeCache {
public:
    template <bool Vertical>
    bool test(const PixelGrid& grid, int along, int across, bool outsideBefore);

    void clear() { m_planes = {}; }

private:
    struct Plane {
        int words = 0; // per line
        std::vector<std::uint64_t> bits; // line-major
        std::vector<std::uint64_t> known; // one bit per word of bits
    };
    std::array<Plane, 4> m_planes;
};

} // namespace vq::inspection
