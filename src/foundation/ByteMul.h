#pragma once

#include <QtGlobal>

namespace vq::foundation {

// A pixel's four channels times a / 255, rounded as Qt's raster engine rounds them (its
// BYTE_MUL): what is written by hand matches what QPainter would have drawn.
inline quint32 byteMul(quint32 x, quint32 a)
{
    quint32 t = (x & 0xff00ff) * a;
    t = (t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8;
    t &= 0xff00ff;
    x = ((x >> 8) & 0xff00ff) * a;
    x = x + ((x >> 8) & 0xff00ff) + 0x800080;
    x &= 0xff00ff00;
    return x | t;
}

// x at a, y at 255 - a, in one rounding, as Qt's raster engine blends an opaque brush's span at
// a coverage (its INTERPOLATE_PIXEL_255).
inline quint32 interpolatePixel255(quint32 x, quint32 a, quint32 y)
{
    const quint32 b = 255 - a;
    quint32 t = (x & 0xff00ff) * a + (y & 0xff00ff) * b;
    t = (t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8;
    t &= 0xff00ff;
    x = ((x >> 8) & 0xff00ff) * a + ((y >> 8) & 0xff00ff) * b;
    x = x + ((x >> 8) & 0xff00ff) + 0x800080;
    x &= 0xff00ff00;
    return x | t;
}

} // namespace vq::foundation
