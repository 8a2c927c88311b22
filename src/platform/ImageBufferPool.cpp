/*
 * Lends malloc'ed buffers to QImages and gets them back through the image's cleanup function. Each
 * loan holds a shared reference to the pool's State, so an image may outlive the pool; its buffer
 * is then freed on return. One mutex guards the idle list, its byte count and the limit, and
 * buffers to be freed are gathered under the lock but freed after it is released.
 */
#include "platform/ImageBufferPool.h"

#include "platform/PlatformLog.h"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <limits>
#include <mutex>
#include <optional>

namespace vq::platform {

namespace {

struct Buffer {
    uchar* data = nullptr;
    std::size_t bytes = 0;
};

// Widened before multiplying, since the product can exceed an int. 1920 x 1080 gives 8,294,400
// bytes; an empty size gives 0, which take() refuses.
std::size_t bytesFor(QSize size)
{
    if (size.isEmpty()) {
        return 0;
    }
    return std::size_t(size.width()) * std::size_t(size.height()) * 4;
}

bool fourBytesPerPixel(QImage::Format format)
{
    return QImage::toPixelFormat(format).bitsPerPixel() == 32;
}

} // namespace

struct ImageBufferPool::State {
    mutable std::mutex mutex;
    std::deque<Buffer> idle;  // oldest first
    // Sum of the bytes in idle; both change together under the mutex.
    std::size_t idleBytes = 0;
    std::size_t limit = 0;
    bool open = true;  // false once the pool is gone: returning buffers are freed

    // The smallest idle buffer that holds the bytes without wasting more than as much again.
    std::optional<Buffer> takeIdle(std::size_t bytes)
    {
        std::lock_guard lock(mutex);
        auto best = idle.end();
        for (auto it = idle.begin(); it != idle.end(); ++it) {
            // For a request of 8 MB, a 16 MB buffer passes (half is 8) and a 20 MB one does not.
            // The strict comparison keeps the oldest of equal sizes.
            if (it->bytes >= bytes && it->bytes / 2 <= bytes && (best == idle.end() || it->bytes < best->bytes)) {
                best = it;
            }
        }
        if (best == idle.end()) {
            return std::nullopt;
        }
        const Buffer buffer = *best;
        idle.erase(best);
        idleBytes -= buffer.bytes;
        return buffer;
    }

    // Frees idle buffers, the smallest first (the oldest of equals), until the idle memory is
    // within the limit: the pictures of whole displays are what is worth keeping, and the small
    // pictures of a scrolling capture must not push them out.
    void trimLocked(std::deque<Buffer>& freed)
    {
        // The caller holds the mutex and frees what lands in freed. With a limit of 100 and idle
        // buffers of 60, 30 and 20, the 20 goes and 90 stay.
        while (!idle.empty() && idleBytes > limit) {
            const auto smallest = std::min_element(idle.begin(), idle.end(),
                                                   [](const Buffer& a, const Buffer& b) { return a.bytes < b.bytes; });
            freed.push_back(*smallest);
            idleBytes -= smallest->bytes;
            idle.erase(smallest);
        }
    }

    void giveBack(Buffer buffer)
    {
        std::deque<Buffer> freed;
        {
            std::lock_guard lock(mutex);
            // A buffer larger than the whole limit is freed directly; put in the list, it would
            // push out every smaller one before going itself.
            if (open && buffer.bytes <= limit) {
                idle.push_back(buffer);
                idleBytes += buffer.bytes;
                trimLocked(freed);
            } else {
                freed.push_back(buffer);
            }
        }
        for (const Buffer& b : freed) {
            std::free(b.data);
        }
    }
};

namespace {

struct Lease {
    std::shared_ptr<ImageBufferPool::State> state;
    Buffer buffer;
};

// Runs when the last copy of an image goes, on whichever thread that is. Deleting the lease may
// drop the last reference to State, so it comes after giveBack() has unlocked the mutex.
void returnLease(void* info)
{
    auto* lease = static_cast<Lease*>(info);
    lease->state->giveBack(lease->buffer);
    delete lease;
}

} // namespace

ImageBufferPool::ImageBufferPool(std::size_t idleLimit) : m_state(std::make_shared<State>())
{
    m_state->limit = idleLimit;
}

ImageBufferPool::~ImageBufferPool()
{
    std::deque<Buffer> idle;
    {
        std::lock_guard lock(m_state->mutex);
        // Set under the same lock as the swap, so a buffer returned at that moment is either in
        // the swapped list or freed by giveBack().
        m_state->open = false;
        idle.swap(m_state->idle);
        m_state->idleBytes = 0;
    }
    for (const Buffer& b : idle) {
        std::free(b.data);
    }
}

ImageBufferPool& ImageBufferPool::screenPictures()
{
    // Never destroyed: images may be let go during the program's exit.
    static auto* pool = new ImageBufferPool();
    return *pool;
}

QImage ImageBufferPool::take(QSize size, QImage::Format format)
{
    const std::size_t bytes = bytesFor(size);
    // The width bound keeps a row's width * 4 bytes within an int.
    if (bytes == 0 || !fourBytesPerPixel(format) || size.width() > std::numeric_limits<int>::max() / 4) {
        return {};
    }
    std::optional<Buffer> buffer = m_state->takeIdle(bytes);
    if (!buffer) {
        auto* data = static_cast<uchar*>(std::malloc(bytes));
        if (!data) {
            qCWarning(lcPlatform) << "no memory for an image of" << size;
            return {};
        }
        buffer = Buffer{data, bytes};
    }
    // Carries the buffer's real size, which may exceed what this image needs, so the idle count
    // stays right on return.
    auto* lease = new Lease{m_state, *buffer};
    QImage image(buffer->data, size.width(), size.height(), qsizetype(size.width()) * 4, format, returnLease, lease);
    // A null image never calls the cleanup function, so the lease is returned by hand.
    if (image.isNull()) {
        returnLease(lease);
    }
    return image;
}

void ImageBufferPool::setIdleLimit(std::size_t bytes)
{
    std::deque<Buffer> freed;
    {
        std::lock_guard lock(m_state->mutex);
        m_state->limit = bytes;
        m_state->trimLocked(freed);
    }
    for (const Buffer& b : freed) {
        std::free(b.data);
    }
}

std::size_t ImageBufferPool::idleLimit() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->limit;
}

// Buffers under live images are not counted.
std::size_t ImageBufferPool::idleBytes() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->idleBytes;
}

int ImageBufferPool::idleCount() const
{
    std::lock_guard lock(m_state->mutex);
    return int(m_state->idle.size());
}

} // namespace vq::platform
