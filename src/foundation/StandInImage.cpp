#include "foundation/StandInImage.h"

#include "foundation/FoundationLog.h"

#include <mutex>
#include <unordered_set>

#include <sys/mman.h>

namespace vq::foundation {

namespace {

struct Mapping {
    void* data;
    size_t bytes;
};

// The pixel addresses of the stand-ins alive; an address leaves before its pages are unmapped.
struct LiveStandIns {
    std::mutex lock;
    std::unordered_set<const void*> data;
};

LiveStandIns& liveStandIns()
{
    static LiveStandIns* live = new LiveStandIns; // never destroyed: images may outlive statics
    return *live;
}

void unmap(void* info)
{
    auto* mapping = static_cast<Mapping*>(info);
    {
        LiveStandIns& live = liveStandIns();
        std::lock_guard guard(live.lock);
        live.data.erase(mapping->data);
    }
    munmap(mapping->data, mapping->bytes);
    delete mapping;
}

} // namespace

QImage standInImage(QSize size)
{
    if (size.isEmpty()) {
        return {};
    }
    const qsizetype stride = qsizetype(size.width()) * 4;
    const size_t bytes = size_t(stride) * size_t(size.height());
    // Untouched anonymous pages read as zeros from the kernel's one zero page: nothing is
    // allocated or cleared for them.
    void* data = mmap(nullptr, bytes, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (data == MAP_FAILED) {
        qCWarning(lcFoundation) << "no stand-in of" << size;
        return {};
    }
    {
        LiveStandIns& live = liveStandIns();
        std::lock_guard guard(live.lock);
        live.data.insert(data);
    }
    // The const constructor makes QImage copy before any write.
    return QImage(static_cast<const uchar*>(data), size.width(), size.height(), stride,
                  QImage::Format_ARGB32_Premultiplied, unmap, new Mapping{data, bytes});
}

bool isStandInImage(const QImage& image)
{
    if (image.isNull()) {
        return false;
    }
    LiveStandIns& live = liveStandIns();
    std::lock_guard guard(live.lock);
    return live.data.contains(image.constBits());
}

} // namespace vq::foundation
