#pragma once

#include <QPainterPath>
#include <QRegion>

namespace vq::skin {

// Every whole pixel that the antialiased fill of the path touches. A window shaped to it keeps
// the path's soft edge whole; a shape made from the path's polygon cuts through it instead.
QRegion pathPixelRegion(const QPainterPath& path);

} // namespace vq::skin
