/*
 * Keeps a measurement as exactly two points, the press point and an end. Drag and release rebuild
 * both from the first point, so press must come first, and Shift can change during the drag.
 */
#include "editor/tools/RulerTool.h"

#include <cmath>

namespace vq::editor {

void RulerTool::press(ToolPointer& pointer, QPointF p) const
{
    pointer.points = {p, p};
}

bool RulerTool::drag(ToolPointer& pointer, QPointF p) const
{
    if (pointer.points.isEmpty()) {
        return false;
    }
    const QPointF start = pointer.points.first();
    pointer.points = {start, end(start, p, pointer.shift)};
    return true;
}

QList<QPointF> RulerTool::release(ToolPointer& pointer, QPointF p) const
{
    const QPointF start = pointer.points.first();
    pointer.points = {start, end(start, p, pointer.shift)};
    return pointer.points;
}

QPointF RulerTool::end(QPointF start, QPointF p, bool shift)
{
    if (!shift) {
        return p;
    }
    // A tie goes to level. From (10, 10) to (30, 25) the sides are 20 and 15, so the end is (30,
    // 10).
    if (std::abs(p.x() - start.x()) >= std::abs(p.y() - start.y())) {
        return {p.x(), start.y()};
    }
    return {start.x(), p.y()};
}

} // namespace vq::editor
