#include "foundation/RGBABitmap.h"

#include "foundation/FoundationLog.h"
#include "foundation/Localized.h"
#include "foundation/PirkError.h"

namespace vq {

bool isBitmapSizeAllowed(qint64 width, qint64 height)
{
    return width >= 1 && height >= 1 && width <= kMaxBitmapSide && height <= kMaxBitmapSide
        && width * height <= kMaxBitmapPixels;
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
    return image;
}

QImage makeRGBABitmapContext(int width, int height)
{
    QImage image = makeUnclearedRGBABitmap(width, height);
    image.fill(Qt::transparent);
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

} // namespace vq
