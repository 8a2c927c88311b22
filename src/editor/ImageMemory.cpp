#include "editor/ImageMemory.h"

#include <malloc.h>

namespace vq {

void keepImageMemoryForReuse()
{
    // Bitmaps up to 64 MiB (a 4K screenshot is 33 MB) come from the heap, and up to 256 MiB of
    // free heap stay mapped between renders.
    mallopt(M_MMAP_THRESHOLD, 64 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
}

} // namespace vq
