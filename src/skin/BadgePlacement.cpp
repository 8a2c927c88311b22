/*
 * Tries six fixed positions in order of preference and keeps the one that hides least of the area
 * to avoid.
 */
#include "skin/BadgePlacement.h"

#include <algorithm>
#include <cmath>

namespace vq::skin {

namespace {

double overlapArea(const QRectF& a, const QRectF& b)
{
    const QRectF both = a.intersected(b);
    return both.isEmpty() ? 0.0 : both.width() * both.height();
}

} // namespace

QRectF placeBadgeFrame(const std::optional<QRectF>& avoid, const QSizeF& size, const QRectF& area)
{
    const QRectF inner = area.adjusted(4, 8, -4, -8);
    // An area of 100 x 50 allows at most 92 x 34; the floor of 1 keeps the size positive in a tiny
    // area.
    const double w = std::min(size.width(), std::max(area.width() - 8, 1.0));
    const double h = std::min(size.height(), std::max(area.height() - 16, 1.0));
    const double cx = std::round(inner.center().x() - w / 2); // halves away from zero
    const double top = inner.top() + 2;
    const double bottom = inner.bottom() - h;
    const double left = inner.left();
    const double right = inner.right() - w;
    const QPointF candidates[] = {{cx, top}, {cx, bottom}, {left, top}, {right, top}, {left, bottom}, {right, bottom}};
    QRectF best(candidates[0], QSizeF(w, h));
    if (!avoid) {
        return best;
    }
    double bestArea = overlapArea(best, *avoid);
    for (const QPointF& p : candidates) {
        const QRectF candidate(p, QSizeF(w, h));
        const double a = overlapArea(candidate, *avoid);
        // Strictly smaller, so on a tie the earlier position stays; with no overlap at the top
        // centre, nothing can replace it.
        if (a < bestArea) {
            best = candidate;
            bestArea = a;
        }
    }
    return best;
}

} // namespace vq::skin
