#pragma once

#include <QtGlobal>

namespace vq::capture {

// Copies opaque 32-bit pixels with black of `alpha` (0-255) over them, in one pass, exactly as
// QPainter blends that colour over the copied picture (each channel times 255 - alpha, divided by
// 255 the way Qt rounds), the result opaque. The overlay's frame is its frozen picture under the
// shade: a copy and a blend over the whole display would touch every pixel twice.
void copyShaded(uchar* to, qsizetype toStride, const uchar* from, qsizetype fromStride, int width, int height,
                int alpha);

} // namespace vq::capture
