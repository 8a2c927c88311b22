/*
 * Scales one colour by each byte of an 8-bit mask into an ARGB image of the same size.
 */
#include "skin/TintedMask.h"

#include "foundation/ByteMul.h"

namespace vq::skin {

QImage tintedMask(const QImage& mask, const QColor& colour)
{
    Q_ASSERT(mask.format() == QImage::Format_Alpha8);
    QImage tinted(mask.size(), QImage::Format_ARGB32_Premultiplied);
    if (tinted.isNull()) {
        return tinted;
    }
    // Premultiplied once before the loop; scaling all four channels by the mask then keeps each
    // pixel premultiplied.
    const quint32 pixel = qPremultiply(colour.rgba());
    for (int y = 0; y < mask.height(); ++y) {
        const uchar* in = mask.constScanLine(y);
        auto* out = reinterpret_cast<quint32*>(tinted.scanLine(y));
        for (int x = 0; x < mask.width(); ++x) {
            out[x] = foundation::byteMul(pixel, in[x]);
        }
    }
    return tinted;
}

} // namespace vq::skin
