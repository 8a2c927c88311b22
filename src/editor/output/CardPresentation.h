#pragma once

#include <QImage>

namespace vq::editor {

// The card's margin around the image, on every side, in output pixels.
inline constexpr int kCardMargin = 64;

// The image on a white rounded plate with a soft shadow, framed by a light or dark margin of
// kCardMargin pixels. Throws the bitmap factory's PirkError when the card would be too large.
QImage renderCardPresentation(const QImage& image, bool dark);

} // namespace vq::editor
