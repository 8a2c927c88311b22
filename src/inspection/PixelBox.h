#pragma once

#include <ostream>

namespace vq::inspection {

// A box in pixels of the detector's copy; all four sides inclusive, so it spans
// right - left + 1 columns and bottom - top + 1 rows.
struct PixelBox {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    friend bool operator==(const PixelBox&, const PixelBox&) = default;
};

inline std::ostream& operator<<(std::ostream& out, const PixelBox& box)
{
    return out << "PixelBox(" << box.left << ", " << box.top << ", " << box.right << ", " << box.bottom << ")";
}

} // namespace vq::inspection
