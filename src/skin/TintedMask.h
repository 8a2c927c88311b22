#pragma once

#include <QColor>
#include <QImage>

namespace vq::skin {

// An Alpha8 mask in one colour: a premultiplied image whose every pixel is the colour times the
// mask's alpha, the pixels QPainter gives for the colour filled and the mask drawn over it in
// DestinationIn, without the raster engine's hand-over to its threads for every few rows.
QImage tintedMask(const QImage& mask, const QColor& colour);

} // namespace vq::skin
