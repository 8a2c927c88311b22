/*
 * Shrinks a full-size image for its card. Tall images are cut to their top strip by topRows and
 * then scaled, others are scaled only above kSizeLimit, and both ways end in scaledIntoBitmap. Its
 * exceptions are caught in makeShelfThumbnail, which then returns the input.
 */
#include "shelf/store/ShelfThumbnail.h"

#include "foundation/PirkError.h"
#include "foundation/RGBABitmap.h"
#include "shelf/ShelfLog.h"
#include "shelf/store/ThumbnailSizes.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vq::shelf {

namespace {

using namespace thumbnail;

// The floor of 1 matters for thin images: 4000 x 2 scales by 0.128 to a height of 0.256, which
// would round to 0.
int roundedSide(double value)
{
    return std::max(1, static_cast<int>(std::lround(value)));
}

// The top rows of image without copying them where the format allows a view on its pixels.
QImage topRows(const QImage& image, int rows)
{
    if (rows >= image.height()) {
        return image;
    }
    if (image.depth() >= 8 && image.colorCount() == 0) {
        // The view owns no pixels, so image must outlive it. Images with a colour table are copied
        // instead, since this constructor would not carry the table over.
        return QImage(image.constBits(), image.width(), rows, image.bytesPerLine(), image.format());
    }
    return image.copy(0, 0, image.width(), rows);
}

// Scales source smoothly (area averaging) to width x height in a fresh RGBA bitmap.
QImage scaledIntoBitmap(const QImage& source, int width, int height)
{
    QImage bitmap = foundation::makeRGBABitmapContext(width, height);
    const QImage scaled = source.size() == bitmap.size()
        ? source
        : source.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // A failed scaling gives a null image; throwing leads to the fallback in makeShelfThumbnail.
    if (scaled.isNull()) {
        throw foundation::PirkError(QString());
    }
    QPainter painter(&bitmap);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Source mode replaces the pixels, alpha included, instead of blending them with the bitmap's.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QRect(0, 0, width, height), scaled);
    return bitmap;
}

} // namespace

QImage makeShelfThumbnail(const QImage& image)
{
    const int w = image.width();
    const int h = image.height();
    if (image.isNull()) {
        return image;
    }
    try {
        // For 1000 x 3000, the height exceeds 1900: the strip is 800 rows, scaled to 320 x 256. At
        // width 1, keep is 0 and the strip becomes one row.
        if (h > kTallRatio * w) {
            const int keep = static_cast<int>(kStripHeightFactor * w);
            const int strip = keep >= 1 ? std::min(h, keep) : (h < 2 ? h : 1);
            const int sourceWidth = std::max(w, 1);
            const int targetWidth = std::min(sourceWidth, kTallWidth);
            const int targetHeight = roundedSide(double(strip) * targetWidth / sourceWidth);
            return scaledIntoBitmap(topRows(image, strip), targetWidth, targetHeight);
        }
        const int longer = std::max(w, h);
        if (longer <= kSizeLimit) {
            return image;
        }
        const double scale = double(kSizeLimit) / longer;
        return scaledIntoBitmap(image, roundedSide(scale * w), roundedSide(scale * h));
    } catch (const foundation::PirkError& error) {
        qCWarning(lcShelf) << "thumbnail not scaled, the image is used as it is:" << error.message();
        return image;
    } catch (const std::bad_alloc&) {
        qCWarning(lcShelf) << "thumbnail not scaled for lack of memory, the image is used as it is";
        return image;
    }
}

} // namespace vq::shelf
