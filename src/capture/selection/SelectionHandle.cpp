/*
 * Turns a pointer position over a selection into the part it would grab, and that part into a
 * cursor shape. Both functions keep no state: the caller passes the rectangle and the grab radius
 * with each call, so the answer follows the geometry of that moment. The enum value is the link
 * between the two.
 */
#include "capture/selection/SelectionHandle.h"

#include <cmath>

namespace vq::capture {

SelectionHandle selectionHandleAt(QPointF p, const QRectF& r, double radius)
{
    const double minX = r.left(), maxX = r.right(), minY = r.top(), maxY = r.bottom();
    const double midX = r.center().x(), midY = r.center().y();
    const struct {
        SelectionHandle handle;
        QPointF centre;
    } grips[] = {
        {SelectionHandle::topLeft, {minX, minY}},    {SelectionHandle::topRight, {maxX, minY}},
        {SelectionHandle::bottomLeft, {minX, maxY}}, {SelectionHandle::bottomRight, {maxX, maxY}},
        {SelectionHandle::top, {midX, minY}},        {SelectionHandle::bottom, {midX, maxY}},
        {SelectionHandle::left, {minX, midY}},       {SelectionHandle::right, {maxX, midY}},
    };
    // The first grip in range wins, not the nearest, so where circles overlap on a small rectangle
    // a corner beats a midpoint.
    for (const auto& grip : grips) {
        if (std::hypot(p.x() - grip.centre.x(), p.y() - grip.centre.y()) <= radius) {
            return grip.handle;
        }
    }
    // With radius 10 the band is 7.5 points to either side of an edge and runs 5 points past its
    // ends: on a 100 by 100 rectangle at the origin, (7, 30) misses the grips and gives left.
    const double band = 0.75 * radius;
    const double reach = 0.5 * radius;
    const bool inYRange = p.y() >= minY - reach && p.y() <= maxY + reach;
    const bool inXRange = p.x() >= minX - reach && p.x() <= maxX + reach;
    if (std::abs(p.x() - minX) <= band && inYRange) {
        return SelectionHandle::left;
    }
    if (std::abs(p.x() - maxX) <= band && inYRange) {
        return SelectionHandle::right;
    }
    if (std::abs(p.y() - minY) <= band && inXRange) {
        return SelectionHandle::top;
    }
    if (std::abs(p.y() - maxY) <= band && inXRange) {
        return SelectionHandle::bottom;
    }
    const bool contains = p.x() >= minX && p.x() <= maxX && p.y() >= minY && p.y() <= maxY;
    return contains ? SelectionHandle::inside : SelectionHandle::outside;
}

Qt::CursorShape cursorForHandle(SelectionHandle handle, bool pressed)
{
    switch (handle) {
    case SelectionHandle::top:
    case SelectionHandle::bottom:
        return Qt::SizeVerCursor;
    case SelectionHandle::left:
    case SelectionHandle::right:
        return Qt::SizeHorCursor;
    case SelectionHandle::topLeft:
    case SelectionHandle::bottomRight:
        return Qt::SizeFDiagCursor;
    case SelectionHandle::topRight:
    case SelectionHandle::bottomLeft:
        return Qt::SizeBDiagCursor;
    case SelectionHandle::inside:
        return pressed ? Qt::ClosedHandCursor : Qt::OpenHandCursor;
    case SelectionHandle::outside:
        break;
    }
    return Qt::CrossCursor;
}

} // namespace vq::capture
