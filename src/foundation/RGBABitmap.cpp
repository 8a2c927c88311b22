#include "foundation/RGBABitmap.h"

#include "foundation/FoundationLog.h"
#include "foundation/Localized.h"
#include "foundation/PirkError.h"

#include <sys/mman.h>

#include <cstdint>

namespace vq::foundation {

namespace {

// Asks for transparent huge pages over the 2 MiB-aligned inside of a large buffer; only a hint.
void adviseLargePages(uchar* data, size_t bytes)
{
    constexpr uintptr_t kHuge = uintptr_t(2) << 20;
    const auto start = (reinterpret_cast<uintptr_t>(data) + kHuge - 1) & ~(kHuge - 1);
    const auto end = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(kHuge - 1);
    if (end > start) {
        ::madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
    }
}

} // namespace

bool isBitmapSizeAllowed(qint64 width, qint64 height)
{
    return width >= 1 && height >= 1 && width <= kMaxBitmapSide && height <= kMaxBitmapSide
        && width * height <= kMaxBitmapPixels;
}

QImage makeRGBABitmapContext(int width, int height)
{
    QImage image = makeUnclearedRGBABitmap(width, height);
    image.fill(Qt::transparent);
    return image;
}

QImage makeUnclearedRGBABitmap(int width, int height)
{
    if (!isBitmapSizeAllowed(width, height)) {
        qCWarning(lcFoundation) << "no bitmap of" << width << "x" << height << "pixels: outside the size limits";
        throw PirkError(localized(QStringLiteral("图片过大或无法分配内存")));
    }
    // QImage's own row alignment is 4 bytes, which 4 x width always meets: rows are packed.
    QImage image(width, height, QImage::Format_RGBA8888_Premultiplied);
    if (image.isNull()) {
        qCWarning(lcFoundation) << "no memory for a bitmap of" << width << "x" << height << "pixels";
        throw PirkError(localized(QStringLiteral("图片过大或无法分配内存")));
    }
    adviseLargePages(image.bits(), size_t(image.sizeInBytes()));
    return image;
}

QImage makeRGBABitmapContext(const QImage& contents)
{
    if (!isBitmapSizeAllowed(contents.width(), contents.height())) {
        throw PirkError(localized(QStringLiteral("图片过大或无法分配内存")));
    }
    QImage bitmap = contents.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    // Already in the format, the conversion shares the pixels: take a copy of our own.
    bitmap.detach();
    if (bitmap.isNull() || bitmap.constBits() == contents.constBits()) {
        throw PirkError(localized(QStringLiteral("图片过大或无法分配内存")));
    }
    return bitmap;
}

} // namespace vq::foundation
