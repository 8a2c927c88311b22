#pragma once

#include <cstdint>

namespace vq::recording {

// 32-bit BGRX pixels (the X server's little-endian depth-24 layout; the fourth byte is ignored)
// to 8-bit planar 4:2:0, BT.601 limited range, as libswscale converts by default; chroma is the
// mean of each 2x2 block. Width and height must be even. Rows [firstRow, endRow) of the picture
// (both even), so that bands can be converted on several threads. The wide loops take 32 pixels
// at a time, with results identical to the plain loops.
enum class PixelLoops {
    plain,
    avx2,
    avx512, // AVX-512 BW with VNNI: byte dot products, no widening shuffles
    widest, // the widest the processor runs
};

// Whether the processor runs these loops (plain and widest always).
bool pixelLoopsSupported(PixelLoops loops);

void convertBGRXToI420(const uint8_t* bgrx, int stride, int width, int firstRow, int endRow, uint8_t* y, int yStride,
                       uint8_t* u, int uStride, uint8_t* v, int vStride, PixelLoops loops = PixelLoops::widest);

} // namespace vq::recording
