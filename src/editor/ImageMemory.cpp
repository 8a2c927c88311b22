#include "editor/ImageMemory.h"

#include <malloc.h>

namespace vq {

void keepImageMemoryForReuse()
{
    // Bitmaps up to 64 MiB (a 4K screenshot is 33 MB) come from the heap, and up to 256 MiB of
    // free heap stay mapped between renders.
    mallopt(M_MMAP_THRESHOLD, 64 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    // Every thread allocates from the one main arena. malloc_trim gives back only the main arena's
    // unused top; under the threshold above, a thread arena's top (a freed 4K frame of 33 MB, say)
    // would stay resident for good. Small allocations still go through each thread's own cache.
    mallopt(M_ARENA_MAX, 1);
}

} // namespace vq
