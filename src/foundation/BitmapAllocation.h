#pragma once

#include "foundation/RGBABitmap.h"

namespace vq::foundation {

// The largest bitmap the bounds allow, at four bytes a pixel, in whole megabytes rounded up: the
// allocation limit for decoders (QImageReader::setAllocationLimit), so no decoder allocates more
// than the bounds allow, whatever a file's header claimed.
constexpr int bitmapAllocationLimitMegabytes()
{
    constexpr qint64 megabyte = 1024 * 1024;
    return int((kMaxBitmapPixels * 4 + megabyte - 1) / megabyte);
}

} // namespace vq::foundation
