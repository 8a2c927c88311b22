/*
 * Builds the arrow in a frame along its own direction: u points from start to end, n lies across
 * it, and each outline point is start plus multiples of the two. The sizes are settled first, then
 * the outline is walked once around.
 */
#include "annotations/ArrowPath.h"

#include <algorithm>
#include <cmath>

namespace vq::annotations {

std::optional<QPainterPath> arrowPath(QPointF start, QPointF end, double width, double height, double strokeScale)
{
    const QPointF delta = end - start;
    const double length = std::hypot(delta.x(), delta.y());
    if (!std::isfinite(length) || length < 0.75) {
        return std::nullopt;
    }
    const QPointF u = delta / length;
    const QPointF n(-u.y(), u.x());
    const double unit = std::clamp(std::min(width, height) / 400.0, 2.8, 6.0);
    const double scale = std::isfinite(strokeScale) ? std::clamp(strokeScale, 0.4, 3.0) : 1.0;
    // For length 100, an 800 x 600 image and scale 1, unit is 2.8, neckWidth 2.8 and head 12.6.
    // The neck ends at 89.7, ahead of the barbs at 87.4, so the head is swept back.
    const double neckWidth = std::min(0.18 * length, scale * unit);
    const double head = std::min(0.44 * length, std::max(4.5 * neckWidth, 10.0));
    const double barb = 0.3 * head;
    const double tail = 0.36 * neckWidth;
    const double neck = length - 0.82 * head;

    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    path.moveTo(start + tail * u + tail * n);
    path.lineTo(start + neck * u + (neckWidth / 2) * n);
    path.lineTo(start + (length - head) * u + barb * n);
    path.lineTo(end);
    path.lineTo(start + (length - head) * u - barb * n);
    path.lineTo(start + neck * u - (neckWidth / 2) * n);
    path.lineTo(start + tail * u - tail * n);
    path.quadTo(start - tail * u, start + tail * u + tail * n);
    path.closeSubpath();
    return path;
}

} // namespace vq::annotations
