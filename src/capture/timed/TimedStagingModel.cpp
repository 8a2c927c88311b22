/*
 * Edits a rectangle inside fixed bounds by pointer and arrow keys, without touching any widget. A
 * press stores the point, the rectangle and the grip under it; each drag then works out a new
 * rectangle from those stored values, and release ends the drag and decides what to report. A
 * stored grip is what marks a drag as running, so drag and release do nothing to the rectangle
 * without a press before them. Outside region mode the rectangle stays as it is.
 */
#include "capture/timed/TimedStagingModel.h"

#include <algorithm>
#include <cmath>

namespace vq::capture {

namespace {

QPointF clampInto(QPointF p, const QRectF& b)
{
    return {std::clamp(p.x(), b.left(), b.right()), std::clamp(p.y(), b.top(), b.bottom())};
}

bool movesLeft(SelectionHandle h)
{
    return h == SelectionHandle::topLeft || h == SelectionHandle::left || h == SelectionHandle::bottomLeft;
}
bool movesRight(SelectionHandle h)
{
    return h == SelectionHandle::topRight || h == SelectionHandle::right || h == SelectionHandle::bottomRight;
}
bool movesTop(SelectionHandle h)
{
    return h == SelectionHandle::topLeft || h == SelectionHandle::top || h == SelectionHandle::topRight;
}
bool movesBottom(SelectionHandle h)
{
    return h == SelectionHandle::bottomLeft || h == SelectionHandle::bottom || h == SelectionHandle::bottomRight;
}

} // namespace

bool TimedStagingModel::setMode(TimedCaptureMode mode)
{
    if (mode == m_mode) {
        return false;
    }
    m_mode = mode;
    // Ends a drag still running when the mode switches; the rectangle keeps the last dragged
    // value.
    m_handle.reset();
    return true;
}

void TimedStagingModel::press(QPointF point)
{
    if (m_mode != TimedCaptureMode::region) {
        return;
    }
    m_dragStart = point;
    m_dragOrigin = m_rect;
    // A press outside the rectangle also stores a handle, so it counts as a drag and draws a new
    // rectangle.
    m_handle = selectionHandleAt(point, m_rect, kGripRadius);
}

std::optional<QRectF> TimedStagingModel::drawn(QPointF point) const
{
    // Both ends are clamped, so a pointer leaving the display draws up to its edge.
    const QPointF s = clampInto(m_dragStart, m_bounds);
    const QPointF p = clampInto(point, m_bounds);
    const double w = std::abs(p.x() - s.x()), h = std::abs(p.y() - s.y());
    if (w < kMinimumDraw || h < kMinimumDraw) {
        return std::nullopt;
    }
    // Dragging from (100, 100) to (115, 140) spans 15 x 40, passes the 12-point test and gives 32
    // x 40 at (100, 100).
    const QRectF rect(std::round(std::min(s.x(), p.x())), std::round(std::min(s.y(), p.y())),
                      std::max(std::round(w), kMinimumSide), std::max(std::round(h), kMinimumSide));
    // Raising a side to the minimum can push it past the right or bottom edge; this cuts it back.
    return rect.intersected(m_bounds);
}

QRectF TimedStagingModel::dragged(QPointF point) const
{
    const QPointF p = clampInto(point, m_bounds);
    // The offset is taken from the press and applied to the rectangle at the press, so rounding
    // does not add up over many moves.
    const QPointF d = p - m_dragStart;
    const QRectF& o = m_dragOrigin;
    const QRectF& b = m_bounds;
    const SelectionHandle handle = *m_handle;
    if (handle == SelectionHandle::inside) {
        // The inner std::max keeps the upper limit from falling below the lower one when the
        // rectangle is wider than the bounds, which std::clamp does not allow.
        const double x = std::clamp(o.x() + d.x(), b.left(), std::max(b.left(), b.right() - o.width()));
        const double y = std::clamp(o.y() + d.y(), b.top(), std::max(b.top(), b.bottom() - o.height()));
        return {std::round(x), std::round(y), o.width(), o.height()};
    }
    if (handle == SelectionHandle::outside) {
        // While the drawn span is still too small, the current rectangle stays.
        return drawn(point).value_or(m_rect);
    }
    double left = o.left(), right = o.right(), top = o.top(), bottom = o.bottom();
    if (movesLeft(handle)) {
        // The opposite edge stands still and limits the travel: with edges at 100 and 300, moving
        // right by 250 stops at 268, which leaves 32.
        left = std::max(std::min(o.left() + d.x(), o.right() - kMinimumSide), b.left());
    }
    if (movesRight(handle)) {
        right = std::min(std::max(o.right() + d.x(), o.left() + kMinimumSide), b.right());
    }
    if (movesTop(handle)) {
        top = std::max(std::min(o.top() + d.y(), o.bottom() - kMinimumSide), b.top());
    }
    if (movesBottom(handle)) {
        bottom = std::min(std::max(o.bottom() + d.y(), o.top() + kMinimumSide), b.bottom());
    }
    return {std::round(left), std::round(top), std::round(right - left), std::round(bottom - top)};
}

bool TimedStagingModel::drag(QPointF point)
{
    if (m_mode != TimedCaptureMode::region || !m_handle) {
        return false;
    }
    const QRectF next = dragged(point);
    const bool changed = next != m_rect;
    m_rect = next;
    return changed;
}

std::optional<QRectF> TimedStagingModel::release(QPointF point)
{
    if (m_mode != TimedCaptureMode::region || !m_handle) {
        m_handle.reset();
        return std::nullopt;
    }
    const SelectionHandle handle = *m_handle;
    m_handle.reset();
    // Moves and resizes report what the last drag produced; only a drawn rectangle is worked out
    // again from the release point.
    if (handle != SelectionHandle::outside) {
        return m_rect;
    }
    if (const auto rect = drawn(point)) {
        m_rect = *rect;
        return m_rect;
    }
    // A click, or a rectangle too small: the old one stays and nothing is reported.
    m_rect = m_dragOrigin;
    return std::nullopt;
}

std::optional<QRectF> TimedStagingModel::arrow(int key, bool shift)
{
    if (m_mode != TimedCaptureMode::region) {
        return std::nullopt;
    }
    const double step = shift ? 10.0 : 1.0;
    QRectF r = m_rect;
    switch (key) {
    case Qt::Key_Left:
        r.moveLeft(std::max(0.0, r.x() - step));
        break;
    case Qt::Key_Right:
        // The bounds start at (0, 0), so their width serves as the right edge here and 0 as the
        // left one above.
        r.moveLeft(std::min(r.x() + step, m_bounds.width() - r.width()));
        break;
    case Qt::Key_Down:
        r.moveTop(std::min(r.y() + step, m_bounds.height() - r.height()));
        break;
    case Qt::Key_Up:
        r.moveTop(std::max(0.0, r.y() - step));
        break;
    default:
        return std::nullopt;
    }
    m_rect = r;
    return m_rect;
}

Qt::CursorShape TimedStagingModel::cursorAt(QPointF point) const
{
    if (m_mode != TimedCaptureMode::region) {
        return Qt::ArrowCursor;
    }
    // During a drag the pressed grip decides, so the cursor does not change when the pointer
    // crosses another grip.
    const SelectionHandle handle = m_handle.value_or(selectionHandleAt(point, m_rect, kGripRadius));
    return cursorForHandle(handle, m_handle.has_value());
}

} // namespace vq::capture
