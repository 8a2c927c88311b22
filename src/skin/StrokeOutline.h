#pragma once

#include <QPainterPath>

namespace vq::skin {

// The area a stroke of the given width along the path covers, with round caps and joins, so a
// ring or an outline can be filled with a gradient or used as a clip.
QPainterPath strokeOutline(const QPainterPath& path, double width);

} // namespace vq::skin
