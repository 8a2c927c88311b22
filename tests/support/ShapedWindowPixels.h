#pragma once

#include <QImage>
#include <QRegion>

namespace vq::test {

// What of a shaped window's picture would show wrong on the screen, counted in pixels.
struct ShapeFaults {
    // Kept by the shape but not fully opaque: without a compositor such a pixel shows black.
    int clearInside = 0;
    // Drawn but cut away by the shape: part of a soft edge lost.
    int drawnOutside = 0;
};

// picture: the window rendered at one pixel a point, premultiplied or not; shape: its mask.
ShapeFaults shapeFaults(const QImage& picture, const QRegion& shape);

} // namespace vq::test
