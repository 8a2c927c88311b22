#pragma once

#include <QImage>

namespace vq::island {

// The bottom rows of a strip, scaled so its longer side is at most maxSide; never enlarged.
QImage scaledThumbnailImage(const QImage& image, double maxSide);
// What the scrolling capture's island shows of its stitched picture: its newest (bottom) rows,
// about as tall as 1.35 times its width, scaled to at most 160 points; null for a null picture.
QImage scrollingThumbnailImage(const QImage& image);

} // namespace vq::island
