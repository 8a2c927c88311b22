#pragma once

#include <QImage>

namespace vq::island {

// The bottom rows of a strip, scaled so its longer side is at most maxSide; never enlarged.
QImage scaledThumbnailImage(const QImage& image, double maxSide);

} // namespace vq::island
