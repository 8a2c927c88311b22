#pragma once

#include <QImage>

namespace vq::inspection {

// Draws source into destination (premultiplied RGBA8888, any size), scaled to fill it, where each
// destination pixel is the average of the source area it covers (a box filter, exact at
// fractional scales such as 1.25). Unlike nearest-neighbour sampling it never drops a thin line:
// a line one source pixel wide keeps 1 / scale of its contrast at least (0.4 of it at 1.25).
// Areas of one colour stay exactly that colour, and a source of the destination's size is
// copied unchanged.
void resampleByArea(const QImage& source, QImage& destination);

} // namespace vq::inspection
