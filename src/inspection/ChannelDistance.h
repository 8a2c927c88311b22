#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace vq::inspection {

// How far two stored RGBA pixels are apart: the largest difference of red, green or blue.
// Alpha is ignored; the screen copies it serves are opaque.
inline int channelDistance(const std::uint8_t* a, const std::uint8_t* b)
{
    return std::max({std::abs(a[0] - b[0]), std::abs(a[1] - b[1]), std::abs(a[2] - b[2])});
}

} // namespace vq::inspection
