#pragma once

#include "editor/PenShape.h"

#include <QString>

namespace vq::editor {

// A snapped pen shape reshaped by a drag from anchor to pointer (image pixels), always from the
// shape as it snapped: a line's end follows the pointer (level or upright within 5 degrees once
// 12 pixels out); the other kinds keep their centre and scale by the pointer's distance from it
// over the anchor's (0.25...4, circles and ellipses no smaller than 6, rectangles than 12), and
// ellipses and triangles also turn with the pointer.
PenShape adjustSnappedShape(const PenShape& shape, QPointF anchor, QPointF pointer);

// The shape's name as the snap reports it: 直线, 正圆, 椭圆, 正方形, 矩形 or 三角形 (localised).
QString penShapeName(const PenShape& shape);

} // namespace vq::editor
