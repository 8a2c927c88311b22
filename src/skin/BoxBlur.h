#pragma once

class QImage;

namespace vq::skin {

// One box blur pass of radius r (a window of 2r + 1 pixels), rows then columns, over one byte
// of every pixel: the only byte of an Alpha8 mask, or the alpha of a black premultiplied ARGB
// image (whose colour bytes stay 0). Three passes come close to a gaussian.
void boxBlur(QImage& image, int r);

} // namespace vq::skin
