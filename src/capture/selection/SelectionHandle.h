#pragma once

#include <QPointF>
#include <QRectF>
#include <Qt>

namespace vq::capture {

// What a point over a selection would grab, and the kind of a drag. The eight grips run
// clockwise from the top-left corner; the numbers travel as they are.
enum class SelectionHandle : int {
    topLeft = 0,
    top = 1,
    topRight = 2,
    right = 3,
    bottomRight = 4,
    bottom = 5,
    bottomLeft = 6,
    left = 7,
    inside = 8,
    outside = 9,
};

inline bool isGrip(SelectionHandle handle)
{
    return static_cast<int>(handle) <= static_cast<int>(SelectionHandle::left);
}

// Classifies p against r (top-down): grips within radius first (corners before edge midpoints),
// then edge bands, then inside or outside.
SelectionHandle selectionHandleAt(QPointF p, const QRectF& r, double radius);

// The cursor for a kind of grip; pressed: a drag of that handle is running.
Qt::CursorShape cursorForHandle(SelectionHandle handle, bool pressed);

} // namespace vq::capture
