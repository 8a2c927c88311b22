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

} // namespace vq::foundation
