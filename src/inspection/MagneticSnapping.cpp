/*
 * Pulls points, single edges and moved rectangles onto nearby lines. Every public snap goes
 * through nearestLine, which treats one axis at a time: it tries the screen and window sides
 * first, and searches the picture for an edge only when none of those is in reach. A moved
 * rectangle is snapped and clamped horizontally before it is snapped vertically, because the
 * second pass depends on the new horizontal position.
 */
#include "inspection/RulerBoxDetector.h"

#include <algorithm>
#include <cmath>

namespace vq::inspection {

namespace {

// Distances are compared with a strict less-than, so this lets a line exactly at the threshold
// still snap.
constexpr double kThresholdSlack = 0.001;
constexpr double kRectReach = 24; // a window takes part when it is this close on the other axis
constexpr double kLongSpan = 36;
// A snap may overshoot the bounds by this much and still count; the clamp in snapMovingRect then
// brings the rectangle back inside.
constexpr double kBoundsSlack = 0.5;

} // namespace

std::vector<double> snapProbes(double lo, double hi)
{
    const double mid = (lo + hi) / 2;
    const double span = hi - lo;
    if (span >= kLongSpan) {
        // The middle comes first because nearestLine keeps the earlier of two equal finds. A span
        // from 0 to 40 gives 20, 10 and 30.
        return {mid, lo + span / 4, hi - span / 4};
    }
    return {mid};
}

std::optional<double> RulerBoxDetector::nearestLine(bool vertical, const QList<QRectF>& candidateRects,
                                                    std::optional<QRectF> screenRect, double c, double lo, double hi,
                                                    double threshold) const
{
    double best = threshold + kThresholdSlack;
    std::optional<double> taken;
    // Equal distances keep the value tried first.
    const auto tryValue = [&](double v) {
        const double d = std::abs(c - v);
        if (d < best) {
            best = d;
            taken = v;
        }
    };
    // Tried before the windows, so the screen side wins when a window side is equally far away.
    if (screenRect) {
        const QRectF screen = screenRect->normalized();
        tryValue(vertical ? screen.left() : screen.top());
        tryValue(vertical ? screen.right() : screen.bottom());
    }
    for (const QRectF& candidate : candidateRects) {
        const QRectF r = candidate.normalized();
        const double otherMin = vertical ? r.top() : r.left();
        const double otherMax = vertical ? r.bottom() : r.right();
        // A window spanning 100 to 200 on the other axis takes part when hi is at least 76 and lo
        // at most 224.
        if (hi >= otherMin - kRectReach && lo <= otherMax + kRectReach) {
            tryValue(vertical ? r.left() : r.top());
            tryValue(vertical ? r.right() : r.bottom());
        }
    }
    // A screen or window line in reach ends the search, even if the picture has an edge closer to
    // c.
    if (taken) {
        return taken;
    }
    // Rounding can widen the search beyond the threshold: 6.5 searches 7 pixels or units out, but
    // tryValue still refuses an edge 7 away.
    const int radius = static_cast<int>(std::round(threshold));
    for (double probe : snapProbes(lo, hi)) {
        // The position goes in as x then y, so c and the probe change places with the direction.
        const std::optional<double> edge =
            vertical ? findContentEdge(true, radius, c, probe) : findContentEdge(false, radius, probe, c);
        if (edge) {
            tryValue(*edge);
        }
    }
    return taken;
}

PointSnap RulerBoxDetector::snapPoint(const QList<QRectF>& candidateRects, std::optional<QRectF> screenRect,
                                      QPointF point, double threshold) const
{
    PointSnap snap;
    // A point has no extent on the other axis, so lo equals hi and snapProbes returns a single
    // probe.
    snap.guideX = nearestLine(true, candidateRects, screenRect, point.x(), point.y(), point.y(), threshold);
    snap.guideY = nearestLine(false, candidateRects, screenRect, point.y(), point.x(), point.x(), threshold);
    snap.x = snap.guideX.value_or(point.x());
    snap.y = snap.guideY.value_or(point.y());
    return snap;
}

std::optional<double> RulerBoxDetector::snapVerticalEdge(const QList<QRectF>& candidateRects,
                                                         std::optional<QRectF> screenRect, double x, double y0,
                                                         double y1, double threshold) const
{
    return nearestLine(true, candidateRects, screenRect, x, y0, y1, threshold);
}

std::optional<double> RulerBoxDetector::snapHorizontalEdge(const QList<QRectF>& candidateRects,
                                                           std::optional<QRectF> screenRect, double y, double x0,
                                                           double x1, double threshold) const
{
    return nearestLine(false, candidateRects, screenRect, y, x0, x1, threshold);
}

RectSnap RulerBoxDetector::snapMovingRect(const QList<QRectF>& candidateRects, QRectF rect, QRectF bounds,
                                          double threshold) const
{
    rect = rect.normalized();
    bounds = bounds.normalized();
    // One axis: of the two edges the nearer snap wins (the minimum edge on a tie), unless it
    // would push the rectangle out of the bounds.
    const auto pass = [&](bool vertical, double lo, double hi, std::optional<double>& guide) {
        const double minEdge = vertical ? rect.left() : rect.top();
        const double maxEdge = vertical ? rect.right() : rect.bottom();
        const double boundsMin = vertical ? bounds.left() : bounds.top();
        const double boundsMax = vertical ? bounds.right() : bounds.bottom();
        double best = threshold + kThresholdSlack;
        double delta = 0;
        for (double edge : {minEdge, maxEdge}) {
            const std::optional<double> line = nearestLine(vertical, candidateRects, bounds, edge, lo, hi, threshold);
            if (!line) {
                continue;
            }
            const double shift = *line - edge;
            // The whole rectangle must fit after the shift. With bounds 0 to 100 and a rectangle
            // from 10 to 97, moving the left side to a line at 14 would put the right side at 101
            // and is refused; the right side can still snap to 100.
            const bool inside =
                minEdge + shift >= boundsMin - kBoundsSlack && maxEdge + shift <= boundsMax + kBoundsSlack;
            if (inside && std::abs(edge - *line) < best) {
                best = std::abs(edge - *line);
                guide = line;
                delta = shift;
            }
        }
        return delta;
    };

    RectSnap snap;
    const double dx = pass(true, rect.top(), rect.bottom(), snap.guideX);
    // The outer maximum decides when the rectangle is larger than the bounds: with bounds 0 to 100
    // and a width of 120, the inner limit is -20 and x becomes 0.
    const double x = std::max(bounds.left(), std::min(rect.left() + dx, bounds.right() - rect.width()));
    // Uses the clamped x, so windows are matched against where the rectangle will be, not where it
    // was.
    const double dy = pass(false, x, x + rect.width(), snap.guideY);
    const double y = std::max(bounds.top(), std::min(rect.top() + dy, bounds.bottom() - rect.height()));
    snap.rect = QRectF(x, y, rect.width(), rect.height());
    return snap;
}

} // namespace vq::inspection
