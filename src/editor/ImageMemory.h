#pragma once

#include <QImage>
#include <QSize>

namespace vq::editor {

// Lets the allocator keep the memory of freed full-size bitmaps for the next render instead of
// returning it to the system at once: every render pass takes a fresh bitmap of tens of
// megabytes, and fresh pages cost more than the drawing (page faults). The program's memory
// relief still hands free memory back (malloc_trim), from one arena shared by every thread. Call
// once at start-up, before other threads start; process-wide.
void keepImageMemoryForReuse();

// Full-size bitmaps handed from one edit to the next. The allocator alone does not keep them:
// small allocations split a freed bitmap's memory, so the next bitmap of the same size often
// takes fresh pages, and touching 60 MB of fresh pages costs far more than drawing a shape
// (tens of thousands of page faults). While recycling is on (an editor is open), the memory of
// a large bitmap made here goes back to a short list when its last image goes, and the next
// bitmap of that size takes it. Spares are made ready on the thread pool (two when an editor
// opens: the first edit's bitmap and the second's, while the first is still shown; then one
// whenever the editor has shown an edit), so the main thread meets no fresh pages. They are
// made between edits, not during one: writing 60 MB of fresh pages beside an edit slows it
// down as much as writing them on its own thread. Any thread.
class BitmapRecycling {
public:
    // Bitmaps smaller than this come from the allocator as usual.
    static constexpr qsizetype kSmallestRecycled = 8 * 1024 * 1024;
    // Nor larger than this (a 5120x2880 screen fits): the spares of a long stitched image would
    // cost more memory than its first edits' page faults cost time.
    static constexpr qsizetype kLargestRecycled = 64 * 1024 * 1024;
    // Kept memory blocks at most (each one bitmap's size).
    static constexpr int kKept = 2;

    // Recycling nests: on while any holder has begun it and not ended it. The last end gives the
    // kept memory back; bitmaps still alive then are freed when they go.
    static void begin();
    static void end();
    // A copy of image as a premultiplied RGBA bitmap of its own (what bitmapHolding returns),
    // in recycled memory when there is some. A spare of that size still being written is
    // waited for (it waits for nothing); one not begun yet is taken over. Throws PirkError when
    // it cannot be made.
    static QImage copyOf(const QImage& image);
    // Makes blocks for bitmaps of size ready on the thread pool until that many are kept or on
    // their way, within kKept (nothing when recycling is off or the size is small).
    static void prepare(QSize size, int blocks);
    // Blocks kept now, and spares queued or being made (tests).
    static int kept();
    static int preparing();
};

} // namespace vq::editor
