/*
 * Lends malloc'ed pixel memory to QImages and collects it again through the cleanup function each
 * image carries. image() takes a buffer from the pool, and the cleanup gives it back there, where
 * it waits for a request of the same size or is freed. The mutex guards the idle list alone.
 */
#include "platform/RecycledImageBuffers.h"

#include <algorithm>
#include <cstdlib>

namespace vq::platform {

struct RecycledImageBuffers::Pool {
    struct Buffer {
        void* data = nullptr;
        size_t bytes = 0;
    };
    // A negative keep counts as 0, and then each returned buffer is freed at once.
    explicit Pool(int keep) : keep(size_t(std::max(keep, 0))) {}
    ~Pool()
    {
        for (const Buffer& buffer : idle) {
            std::free(buffer.data);
        }
    }

    void* take(size_t bytes)
    {
        {
            std::lock_guard lock(mutex);
            for (auto it = idle.begin(); it != idle.end(); ++it) {
                // Only an exact size matches, so a display whose size changed starts with a fresh
                // buffer.
                if (it->bytes == bytes) {
                    void* data = it->data;
                    idle.erase(it);
                    return data;
                }
            }
        }
        return std::malloc(bytes);
    }

    void giveBack(void* data, size_t bytes)
    {
        std::unique_lock lock(mutex);
        idle.push_back({data, bytes});
        if (idle.size() <= keep) {
            return;
        }
        // The smallest goes first (the oldest of equals): a burst of small pictures, such as a
        // scrolling capture's frames, must not push out a display's picture.
        const auto smallest = std::min_element(idle.begin(), idle.end(),
                                               [](const Buffer& a, const Buffer& b) { return a.bytes < b.bytes; });
        // This can be the buffer just given back: with keep 2 and two of 8 MB idle, a returning
        // one of 1 MB is dropped itself.
        const Buffer dropped = *smallest;
        idle.erase(smallest);
        // Copied out and unlocked first, so other threads need not wait for the free.
        lock.unlock();
        std::free(dropped.data);
    }

    // One buffer out in an image.
    struct Lent {
        // Keeps the pool alive until the image is gone, even after its RecycledImageBuffers is
        // destroyed.
        std::shared_ptr<Pool> pool;
        void* data;
        size_t bytes;
    };

    const size_t keep;
    std::mutex mutex;
    std::vector<Buffer> idle; // oldest first
};

RecycledImageBuffers::RecycledImageBuffers(int keep) : m_pool(std::make_shared<Pool>(keep)) {}

RecycledImageBuffers::~RecycledImageBuffers() = default;

QImage RecycledImageBuffers::image(const QSize& size, QImage::Format format)
{
    if (size.isEmpty() || QImage::toPixelFormat(format).bitsPerPixel() != 32) {
        return {};
    }
    // Widened to size_t before multiplying, so the product is not computed in int; 4 bytes a pixel
    // holds because other depths were refused above.
    const size_t bytesPerLine = size_t(size.width()) * 4;
    const size_t bytes = bytesPerLine * size_t(size.height());
    void* data = m_pool->take(bytes);
    if (!data) {
        return {};
    }
    auto* lent = new Pool::Lent{m_pool, data, bytes};
    return QImage(
        static_cast<uchar*>(data), size.width(), size.height(), qsizetype(bytesPerLine), format,
        [](void* info) {
            std::unique_ptr<Pool::Lent> back(static_cast<Pool::Lent*>(info));
            back->pool->giveBack(back->data, back->bytes);
        },
        lent);
}

int RecycledImageBuffers::idleCount() const
{
    std::lock_guard lock(m_pool->mutex);
    return int(m_pool->idle.size());
}

void RecycledImageBuffers::dropIdle()
{
    std::vector<Pool::Buffer> dropped;
    {
        std::lock_guard lock(m_pool->mutex);
        dropped.swap(m_pool->idle);
    }
    for (const Pool::Buffer& buffer : dropped) {
        std::free(buffer.data);
    }
}

} // namespace vq::platform
