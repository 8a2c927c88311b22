#pragma once

#include <QImage>

#include <memory>
#include <mutex>
#include <vector>

namespace vq::platform {

// Pixel buffers for large pictures taken again and again (screen grabs), handed out as QImages
// and taken back when the last copy of an image is gone. A fresh buffer of several megabytes is
// page-faulted in on first touch, which on a busy or virtual machine costs tens of milliseconds;
// a buffer given back keeps its pages. At most `keep` idle buffers are kept, the largest first. Thread-safe; an
// image may outlive the object that made it.
class RecycledImageBuffers {
public:
    explicit RecycledImageBuffers(int keep = 2);
    ~RecycledImageBuffers();
    RecycledImageBuffers(const RecycledImageBuffers&) = delete;
    RecycledImageBuffers& operator=(const RecycledImageBuffers&) = delete;

    // An image of the size and a 32-bit format, its pixels undefined; null when memory runs out.
    QImage image(const QSize& size, QImage::Format format);
    int idleCount() const;
    // Frees the idle buffers; the images still out come back as usual.
    void dropIdle();

private:
    struct Pool;
    std::shared_ptr<Pool> m_pool;
};

} // namespace vq::platform
