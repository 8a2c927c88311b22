/*
 * Builds a gesture of two points: a press starts the list, drags move its second point and the
 * release hands it over. The helpers measure such a finished list.
 */
#include "editor/tools/TwoPointTool.h"

#include "editor/tools/PenSnap.h"
#include "editor/tools/PreviewPainting.h"

#include <cmath>
#include <utility>

namespace vq::editor {

void TwoPointTool::press(ToolPointer& pointer, QPointF p) const
{
    // Clears the pen's snap state, so nothing from an earlier gesture carries over.
    pointer.pen.reset();
    pointer.points = {p};
}

bool TwoPointTool::drag(ToolPointer& pointer, QPointF p) const
{
    // The first drag adds the second point and later ones overwrite it; a press must have come
    // before.
    if (pointer.points.size() == 1) {
        pointer.points.append(p);
    } else {
        pointer.points.last() = p;
    }
    return true;
}

QList<QPointF> TwoPointTool::release(ToolPointer& pointer, QPointF p) const
{
    // A release with no drag before it still gives two points.
    if (pointer.points.size() == 1) {
        pointer.points.append(p);
    }
    // Handing the points over empties the live gesture in the same step.
    return std::exchange(pointer.points, {});
}

// The list must not be empty. A move of 3 across and 1 down sums to 4 and passes.
bool TwoPointTool::travelled(const QList<QPointF>& points)
{
    const QPointF first = points.first();
    const QPointF last = points.last();
    return std::abs(last.x() - first.x()) + std::abs(last.y() - first.y()) >= 4;
}

QRectF TwoPointTool::canvasRect(const QList<QPointF>& points, const QRectF& imageRect, QSizeF pixels)
{
    const QPointF p = imageToCanvas(points.first(), imageRect, pixels);
    const QPointF q = imageToCanvas(points.last(), imageRect, pixels);
    // The smaller coordinates form the corner, so the drag's direction does not matter.
    return {QPointF(std::min(p.x(), q.x()), std::min(p.y(), q.y())),
            QSizeF(std::abs(p.x() - q.x()), std::abs(p.y() - q.y()))};
}

} // namespace vq::editor
