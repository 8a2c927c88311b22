#pragma once

#include <QImage>

namespace vq::shelf {

// The image a shelf card shows for a full-size image: at most 512 pixels on the longer side;
// of a tall image (height > 1.9 x width) only the top strip, 0.8 of its width high, scaled to
// at most 320 pixels wide. Never fails: when a bitmap cannot be made it returns the input.
// Holds no state; callable from any thread.
QImage makeShelfThumbnail(const QImage& image);

} // namespace vq::shelf
