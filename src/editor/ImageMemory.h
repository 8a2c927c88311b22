#pragma once

namespace vq {

// Lets the allocator keep the memory of freed full-size bitmaps for the next render instead of
// returning it to the system at once: every render pass takes a fresh bitmap of tens of
// megabytes, and fresh pages cost more than the drawing (page faults). The program's memory
// relief still hands free memory back (malloc_trim), from one arena shared by every thread. Call
// once at start-up, before other threads start; process-wide.
void keepImageMemoryForReuse();

} // namespace vq
