/*
 * Draws solid masks, mosaic masks and notes into premultiplied RGBA bitmaps. Both kinds of mask
 * turn their rectangles into whole pixels through maskFillRect, so they cover the same area for
 * the same input. Solid masks and notes go into a new copy of the image, while the mosaic changes
 * the caller's bitmap and reads its colours from the separate unmasked image. Pixels are addressed
 * directly at 4 bytes each, which is why the format has to be settled before any row is touched.
 */
#include "editor/MaskRendering.h"

#include "editor/ImageMemory.h"
#include "editor/RenderPasses.h"
#include "foundation/Localized.h"
#include "foundation/PirkError.h"
#include "foundation/RGBABitmap.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vq::editor {

namespace {

constexpr QImage::Format kBitmapFormat = QImage::Format_RGBA8888_Premultiplied;

QImage inBitmapFormat(const QImage& image)
{
    // An image already in this format is returned with its pixels shared; others cost a full
    // conversion.
    if (image.format() == kBitmapFormat) {
        return image;
    }
    QImage converted = image.convertToFormat(kBitmapFormat);
    if (converted.isNull()) {
        throw foundation::PirkError(foundation::localized(QStringLiteral("图片过大或无法分配内存")));
    }
    return converted;
}

} // namespace

QImage bitmapHolding(const QImage& image)
{
    return BitmapRecycling::copyOf(image);
}

QRect maskFillRect(const QRectF& rect, const QSize& imageSize)
{
    // normalized() lets a rectangle dragged up or left, with negative width or height, work as
    // well. Example: x 10.5, y 20.2, size 30 x 10 grows to 4.5...46.5 by 16.2...34.2 and becomes
    // QRect(4, 16, 43, 19).
    const QRectF grown = rect.normalized().adjusted(-6, -4, 6, 4);
    // NaN or infinity has to be caught here, since converting it to int below would be undefined.
    if (!std::isfinite(grown.left()) || !std::isfinite(grown.top()) || !std::isfinite(grown.right())
        || !std::isfinite(grown.bottom())) {
        return {};
    }
    // Clipping happens in double, so a far-off coordinate is brought within the image before it
    // becomes an int.
    const double left = std::max(std::floor(grown.left()), 0.0);
    const double top = std::max(std::floor(grown.top()), 0.0);
    const double right = std::min(std::ceil(grown.right()), double(imageSize.width()));
    const double bottom = std::min(std::ceil(grown.bottom()), double(imageSize.height()));
    if (right - left < 1 || bottom - top < 1) {
        return {};
    }
    return QRect(int(left), int(top), int(right - left), int(bottom - top));
}

double mosaicBlockSize(const QSize& clipped)
{
    // A 100 x 50 area gives 50 x 0.22 = 11; a short side of 30 gives 6.6, raised to 8; one of 200
    // gives 44, lowered to 26.
    return std::clamp(std::min(clipped.width(), clipped.height()) * 0.22, 8.0, 26.0);
}

QImage drawSolidMasks(const QImage& image, const QList<QRectF>& rects, const foundation::MaskColor& color)
{
    QImage bitmap = bitmapHolding(image);
    // At alpha 255 premultiplied and plain colour values are the same, so the colour needs no
    // scaling.
    const uchar pixel[4] = {color.red, color.green, color.blue, 255};
    for (const QRectF& rect : rects) {
        const QRect fill = maskFillRect(rect, bitmap.size());
        if (fill.isEmpty()) {
            continue;
        }
        // The pointer stays valid during the row copies because bitmap has its pixels to itself;
        // on a shared image scanLine would detach and move them.
        uchar* first = bitmap.scanLine(fill.top()) + qsizetype(fill.left()) * 4;
        for (int x = 0; x < fill.width(); ++x) {
            std::memcpy(first + qsizetype(x) * 4, pixel, 4);
        }
        // The finished first row is copied to the others. QRect::bottom() is the last row inside
        // the rectangle, hence <=.
        for (int y = fill.top() + 1; y <= fill.bottom(); ++y) {
            std::memcpy(bitmap.scanLine(y) + qsizetype(fill.left()) * 4, first, size_t(fill.width()) * 4);
        }
    }
    return bitmap;
}

void drawMosaicMasks(QImage& bitmap, const QList<QRectF>& rects, const QImage& image)
{
    // The loops use the same coordinates in both images and write 4 bytes per pixel, so a mismatch
    // must throw before any pixel changes.
    if (bitmap.format() != kBitmapFormat || bitmap.size() != image.size()) {
        throw foundation::PirkError(foundation::localized(QStringLiteral("图像处理失败")));
    }
    // Every block is read from the unmasked image, so overlapping rectangles pixelate once.
    const QImage pixels = inBitmapFormat(image);
    for (const QRectF& rect : rects) {
        const QRect area = maskFillRect(rect, image.size());
        if (area.isEmpty()) {
            continue;
        }
        const double block = mosaicBlockSize(area.size());
        // A 100 x 50 area with block 11 gives 9 columns and 4 rows. An area narrower than one
        // block still gets one column.
        const int columns = std::max(1, int(std::floor(area.width() / block)));
        const int rows = std::max(1, int(std::floor(area.height() / block)));
        QImage small = foundation::makeRGBABitmapContext(columns, rows);
        // Cell (i, j) covers the pixels whose scaled position falls in it, the same mapping the
        // blocks are drawn back with.
        auto cellStart = [](int index, int cells, int length) { return int(qint64(index) * length / cells); };
        for (int j = 0; j < rows; ++j) {
            const int y0 = cellStart(j, rows, area.height());
            const int y1 = cellStart(j + 1, rows, area.height());
            uchar* out = small.scanLine(j);
            for (int i = 0; i < columns; ++i) {
                const int x0 = cellStart(i, columns, area.width());
                const int x1 = cellStart(i + 1, columns, area.width());
                quint64 sum[4] = {0, 0, 0, 0};
                for (int y = y0; y < y1; ++y) {
                    const uchar* in = pixels.constScanLine(area.top() + y) + qsizetype(area.left() + x0) * 4;
                    for (int x = x0; x < x1; ++x, in += 4) {
                        sum[0] += in[0];
                        sum[1] += in[1];
                        sum[2] += in[2];
                        sum[3] += in[3];
                    }
                }
                const quint64 count = quint64(std::max(1, (y1 - y0) * (x1 - x0)));
                for (int c = 0; c < 4; ++c) {
                    // Adding half the count rounds to nearest: a sum of 10 over 4 pixels gives (10
                    // + 2) / 4 = 3. All four channels are averaged alike, so no colour exceeds its
                    // alpha and the pixel stays validly premultiplied.
                    out[i * 4 + c] = uchar((sum[c] + count / 2) / count);
                }
            }
        }
        for (int y = 0; y < area.height(); ++y) {
            const uchar* blockRow = small.constScanLine(int(qint64(y) * rows / area.height()));
            // If bitmap still shares its pixels with image, the first scanLine call gives it its
            // own copy, so pixels keeps the unmasked values.
            uchar* target = bitmap.scanLine(area.top() + y) + qsizetype(area.left()) * 4;
            for (int x = 0; x < area.width(); ++x) {
                // Each pixel takes one cell's colour without blending, which keeps the edges hard:
                // with 9 columns over 100 pixels, x = 50 takes column 450 / 100 = 4.
                std::memcpy(target + qsizetype(x) * 4, blockRow + qsizetype(qint64(x) * columns / area.width()) * 4, 4);
            }
        }
    }
}

QImage renderNotesIntoImage(const QImage& image, const QList<annotations::NoteAnnotation>& notes)
{
    if (notes.isEmpty()) {
        return image;
    }
    QImage bitmap = bitmapHolding(image);
    // The pass may be unset; the result is then a plain copy of the image.
    if (const auto& draw = editorRenderPasses().drawNotes) {
        draw(bitmap, image, notes);
    }
    return bitmap;
}

} // namespace vq::editor
