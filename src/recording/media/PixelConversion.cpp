#include "recording/media/PixelConversion.h"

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

} // namespace

// Plain loops over whole rows: the compiler vectorises them, and a band stays in the cache.
__attribute__((optimize("O3"))) void convertBGRXToI420(const uint8_t* bgrx, int stride, int width, int firstRow,
                                                       int endRow, uint8_t* y, int yStride, uint8_t* u, int uStride,
                                                       uint8_t* v, int vStride)
{
    for (int row = firstRow; row + 1 < endRow; row += 2) {
        const uint8_t* top = bgrx + static_cast<long>(row) * stride;
        const uint8_t* bottom = top + stride;
        uint8_t* y0 = y + static_cast<long>(row) * yStride;
        uint8_t* y1 = y0 + yStride;
        for (int x = 0; x < width; ++x) {
            y0[x] = luma(top + 4 * x);
            y1[x] = luma(bottom + 4 * x);
        }
        uint8_t* uRow = u + static_cast<long>(row / 2) * uStride;
        uint8_t* vRow = v + static_cast<long>(row / 2) * vStride;
        for (int x = 0; x < width / 2; ++x) {
            const uint8_t* a = top + 8 * x;
            const uint8_t* b = bottom + 8 * x;
            const int blue = (a[0] + a[4] + b[0] + b[4] + 2) >> 2;
            const int green = (a[1] + a[5] + b[1] + b[5] + 2) >> 2;
            const int red = (a[2] + a[6] + b[2] + b[6] + 2) >> 2;
            uRow[x] = uint8_t((kRU * red + kGU * green + kBU * blue + kChromaOffset) >> kShift);
            vRow[x] = uint8_t((kRV * red + kGV * green + kBV * blue + kChromaOffset) >> kShift);
        }
    }
}

} // namespace vq::recording
