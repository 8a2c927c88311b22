/*
 * Compares each pixel's alpha with the window's mask and counts the two kinds of disagreement.
 */
#include "support/ShapedWindowPixels.h"

namespace vq::test {

ShapeFaults shapeFaults(const QImage& picture, const QRegion& shape)
{
    // The cast below needs one unpremultiplied 32-bit QRgb per pixel, whatever format came in.
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    ShapeFaults faults;
    for (int y = 0; y < argb.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            const int alpha = qAlpha(row[x]);
            if (shape.contains(QPoint(x, y))) {
                // Alpha 254 already counts here, as does alpha 1 outside the shape.
                faults.clearInside += alpha < 255 ? 1 : 0;
            } else {
                faults.drawnOutside += alpha > 0 ? 1 : 0;
            }
        }
    }
    return faults;
}

} // namespace vq::test
