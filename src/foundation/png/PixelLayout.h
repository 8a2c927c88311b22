#pragma once

#include <QImage>

class QThreadPool;

namespace vq::foundation::png {

// How the pixels go into the file: the 8-bit QImage format whose bytes are exactly a PNG row
// (R,G,B / R,G,B,A straight alpha / grey) and the PNG colour type that names it.
struct PixelLayout {
    QImage::Format format;
    int colourType; // 0 grey, 2 RGB, 6 RGBA
    int bytesPerPixel; // 1, 3 or 4
};

// Picks the layout for an image: grey stays grey, an image without a single non-opaque pixel is
// written as RGB, anything else as straight-alpha RGBA.
// The opacity check runs on the pool (the global one when none is given).
PixelLayout choosePixelLayout(const QImage& image, QThreadPool* pool = nullptr);

// The image rows [first, first + count) as a QImage in the given layout. Shares the image's
// memory when the formats already agree, so it is only valid while the image is; converted rows
// may live in memory the calling thread reuses, valid until its next call.
QImage rowsInLayout(const QImage& image, int first, int count, const PixelLayout& layout);

// A copy of an image that rowsInLayout can cut into bands: formats with a colour table are
// expanded first, since a band view cannot carry one.
QImage withoutColourTable(const QImage& image);

} // namespace vq::foundation::png
