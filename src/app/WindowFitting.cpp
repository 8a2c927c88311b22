/*
 * Fits a window rectangle into a screen's usable area by limiting its size first and then its
 * position, since the furthest allowed position depends on the final size.
 */
#include "app/WindowFitting.h"

#include <algorithm>
#include <cmath>

namespace vq::app {

QRectF fittedWindowFrame(const QRectF& frame, const QSizeF& minimumSize, const QRectF& visible)
{
    const QRectF area(visible.x() + 8, visible.y() + 8, std::max(visible.width() - 16, 120.0),
                      std::max(visible.height() - 16, 120.0));
    const double minWidth = std::clamp(minimumSize.width(), 0.0, area.width());
    const double minHeight = std::clamp(minimumSize.height(), 0.0, area.height());
    const double width = std::min(std::max(frame.width(), minWidth), area.width());
    const double height = std::min(std::max(frame.height(), minHeight), area.height());
    // For a visible area of 1920 x 1080 at the origin, the inset area spans 8 to 1912 across. A
    // 400 wide window at x 1800 moves to 1912 - 400 = 1512.
    const double x = std::min(std::max(frame.x(), area.left()), std::max(area.left(), area.right() - width));
    const double y = std::min(std::max(frame.y(), area.top()), std::max(area.top(), area.bottom() - height));
    // std::round rounds halves away from zero.
    return QRectF(std::round(x), std::round(y), std::round(width), std::round(height));
}

} // namespace vq::app
