#pragma once

#include <QtGlobal>

namespace vq::platform {

// Copies 32-bit pixels read from a depth-24 screen into an RGB32 picture, setting the pad byte,
// which the X server leaves undefined and QImage's RGB32 wants opaque. Sixteen bytes at a time,
// and a large picture in bands on the thread pool (the calling thread takes bands too), so the
// copy runs about as fast as the server's read; callerOnly keeps the pool's threads out of it,
// for a copy that nobody waits for while other work needs the cores.
enum class OpaqueCopyThreads { pool, callerOnly };
void copyOpaquePixels(uchar* to, qsizetype toStride, const uchar* from, qsizetype fromStride, int width, int height,
                      OpaqueCopyThreads threads = OpaqueCopyThreads::pool);

} // namespace vq::platform
