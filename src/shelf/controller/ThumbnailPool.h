#pragma once

class QThreadPool;

namespace vq::shelf {

// The pool that decodes and keeps card thumbnails: below the main thread's priority and leaving
// it a core, so the panel paints while they load. Made on first use; drained when the
// application ends.
QThreadPool& thumbnailPool();

} // namespace vq::shelf
