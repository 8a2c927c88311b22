#include "foundation/StandInImage.h"

#include "foundation/FoundationLog.h"

#include <sys/mman.h>

namespace vq {

namespace {

struct Mapping {
    void* data;
    size_t bytes;
};

void unmap(void* info)
{
    auto* mapping = static_cast<Mapping*>(info);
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
    // The const constructor makes QImage copy before any write.
    return QImage(static_cast<const uchar*>(data), size.width(), size.height(), stride,
                  QImage::Format_ARGB32_Premultiplied, unmap, new Mapping{data, bytes});
}

} // namespace vq
