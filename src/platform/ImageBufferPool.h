#pragma once

#include <QImage>

#include <cstddef>
#include <memory>

namespace vq::platform {

// Memory for large images that are made again and again, such as the frozen picture of every
// capture. Fresh memory of that size costs a page fault per page on its first write (a few
// milliseconds at 1080p, tens at 4K, far more in a virtual machine that hands freed memory back
// to its host); memory kept from an earlier picture has its pages in place.
//
// An image taken from the pool owns its buffer as any image does; when its last copy is gone, the
// buffer comes back here and is kept idle, up to the idle limit (smaller ones go first), else freed.
// Thread-safe: pictures are made on worker threads and let go on the main thread.
class ImageBufferPool {
public:
    explicit ImageBufferPool(std::size_t idleLimit = 0);
    ~ImageBufferPool();
    ImageBufferPool(const ImageBufferPool&) = delete;
    ImageBufferPool& operator=(const ImageBufferPool&) = delete;

    // The pool of screen pictures; it lives as long as the program.
    static ImageBufferPool& screenPictures();

    // An image of the size and a 32-bit format whose pixels are unset, on an idle buffer that fits
    // (not more than twice its size), else on a new one. Null when the memory is not there.
    QImage take(QSize size, QImage::Format format);

    // Idle memory kept at most; lowering it frees idle buffers at once.
    void setIdleLimit(std::size_t bytes);
    std::size_t idleLimit() const;
    std::size_t idleBytes() const;
    int idleCount() const;

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace vq::platform
