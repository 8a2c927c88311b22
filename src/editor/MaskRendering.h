#pragma once

#include "annotations/NoteAnnotation.h"
#include "foundation/MaskColor.h"

#include <QImage>
#include <QList>
#include <QRect>
#include <QRectF>

namespace vq::editor {

// A fresh bitmap from the one factory (premultiplied RGBA) holding a copy of image's pixels.
// Copies rows instead of painting, so images taller than the painter's 32,767 range work.
// Throws the factory's PirkError.
QImage bitmapHolding(const QImage& image);

// A mask rectangle as it is filled: grown by 6 px left and right and 4 px top and bottom,
// rounded outwards to whole pixels and clipped to the image (empty when it misses the image).
QRect maskFillRect(const QRectF& rect, const QSize& imageSize);

// The mosaic block size for a clipped rectangle: clamp(min(w, h) x 0.22, 8, 26) pixels.
double mosaicBlockSize(const QSize& clipped);

// A copy of image with each rectangle (grown, clipped) filled opaque with color.
QImage drawSolidMasks(const QImage& image, const QList<QRectF>& rects, const foundation::MaskColor& color);

// Pixelates each rectangle (grown, clipped) of bitmap, which holds image, in place: the crop of
// the unmasked image is averaged down to max(1, w / b) x max(1, h / b) pixels and each of them
// fills one hard-edged block. Overlapping rectangles never pixelate twice.
void drawMosaicMasks(QImage& bitmap, const QList<QRectF>& rects, const QImage& image);

// image with the notes drawn in; image itself when there are none.
QImage renderNotesIntoImage(const QImage& image, const QList<annotations::NoteAnnotation>& notes);

} // namespace vq::editor
