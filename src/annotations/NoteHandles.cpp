/*
 * Places the edge dot of a note and decides whether a press grabs the dot or the leader's tip.
 * Positions are image pixels, while sizes and reach are window points divided by the view scale,
 * so both the placing and the hit tests must be given the same space. The dot's radius feeds its
 * rectangle, its distance from the bubble and its reach.
 */
#include "annotations/NoteHandles.h"

#include <algorithm>
#include <cmath>

namespace vq::annotations {

namespace {

double viewScale(const NoteHandleSpace& space)
{
    return std::isfinite(space.viewScale) ? std::max(space.viewScale, 0.02) : 1.0;
}

double distance(QPointF a, QPointF b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

QRectF body(const NoteAnnotation& note, const NoteHandleSpace& space)
{
    return note.bodyRect(QSizeF(space.width, space.height));
}

} // namespace

double noteEdgeDotRadius(const NoteAnnotation& note, const NoteHandleSpace& space)
{
    // A 30 pixel font at scale 1 gives 2.46 + 3.6 = 6.06.
    const double r = note.fontSize * viewScale(space) * 0.082 + 3.6;
    return std::isnan(r) ? 4.2 : std::clamp(r, 4.2, 7.4);
}

QRectF noteEdgeDotRect(const NoteAnnotation& note, std::optional<QPointF> point, const NoteHandleSpace& space)
{
    const double scale = viewScale(space);
    const double radius = noteEdgeDotRadius(note, space);
    const double r = radius / scale;
    // Distance from the outline to the dot's centre; it is less than the radius, so the dot
    // overlaps the outline slightly.
    const double gap = std::max(0.82 * radius, 3.6) / scale;
    const QRectF b = body(note, space);
    // The corner radius, at most half the shorter side so that the inset rectangle below doesn't
    // turn inside out.
    const double k = std::min(std::min(b.width(), b.height()) / 2, 0.35 * note.fontSize);

    std::optional<QPointF> target = point;
    if (!target && note.tip && !containsHalfOpen(b, *note.tip)) {
        target = note.tip;
    }
    QPointF c;
    if (!target) {
        c = QPointF(b.right() - 1.5 * r, b.bottom() + gap);
    } else {
        const QPointF t = *target;
        const QRectF straight = b.adjusted(k, k, -k, -k);
        if (containsHalfOpen(straight, t)) {
            const double left = t.x() - b.left();
            const double right = b.right() - t.x();
            const double top = t.y() - b.top();
            const double bottom = b.bottom() - t.y();
            // A target deep inside goes out through the nearest edge; ties are settled in the
            // order left, right, top, bottom.
            const double m = std::min({left, right, top, bottom});
            if (left == m) {
                c = QPointF(b.left() - gap, t.y());
            } else if (right == m) {
                c = QPointF(b.right() + gap, t.y());
            } else if (top == m) {
                c = QPointF(t.x(), b.top() - gap);
            } else {
                c = QPointF(t.x(), b.bottom() + gap);
            }
        } else {
            // The rounded outline lies k away from the inset rectangle, so the centre is put k +
            // gap from its nearest point q towards the target. With k = 10 and gap = 5, a target
            // 30 right of and 40 below q puts it 9 right and 12 below.
            const QPointF q(std::clamp(t.x(), straight.left(), std::max(straight.left(), straight.right())),
                            std::clamp(t.y(), straight.top(), std::max(straight.top(), straight.bottom())));
            const QPointF v = t - q;
            const double length = std::hypot(v.x(), v.y());
            c = length > 0.001 ? q + (k + gap) * v / length : QPointF(b.right(), b.bottom());
        }
    }
    // Half the image is the largest margin, so on a tiny image the limits meet in the middle
    // instead of crossing.
    const double mx = std::min(space.width / 2, r + 1.5 / scale);
    const double my = std::min(space.height / 2, r + 1.5 / scale);
    c.setX(std::max(mx, std::min(c.x(), space.width - mx)));
    c.setY(std::max(my, std::min(c.y(), space.height - my)));
    return {c.x() - r, c.y() - r, 2 * r, 2 * r};
}

bool noteHitTip(const NoteAnnotation& note, QPointF point, const NoteHandleSpace& space)
{
    const auto start = note.leaderStart(QSizeF(space.width, space.height));
    if (!start) {
        return false; // no tip, or the tip inside the bubble: no leader to grab
    }
    const double scale = viewScale(space);
    const QPointF tip = *note.tip;
    if (distance(point, tip) <= 16 / scale) {
        return true;
    }
    const QPointF v = tip - *start;
    const double lengthSquared = QPointF::dotProduct(v, v);
    // Short leaders can be grabbed only near the tip; leaving here also keeps the division below
    // away from zero.
    if (std::sqrt(lengthSquared) < 16) {
        return false;
    }
    // t is the position along the leader, 0 at the bubble and 1 at the tip. On a 100 pixel leader
    // the last 35 pixels respond.
    const double t = std::min(QPointF::dotProduct(point - *start, v) / lengthSquared, 1.0);
    if (!(t >= 0.65)) {
        return false;
    }
    return distance(point, *start + t * v) <= 11 / scale;
}

bool noteHitEdgeDot(const NoteAnnotation& note, QPointF point, const QRectF& dotRect, const NoteHandleSpace& space)
{
    const double scale = viewScale(space);
    const double d = distance(point, dotRect.center());
    const QRectF b = body(note, space);
    if (containsHalfOpen(b, point)) {
        const double dx = std::min(0.32 * b.width(), 12 / scale);
        const double dy = std::min(0.32 * b.height(), 10 / scale);
        // For a 100 x 40 bubble at scale 1 the insets are 12 and 10, leaving a 76 x 20 centre that
        // never grabs the dot, however near it is.
        if (containsHalfOpen(b.adjusted(dx, dy, -dx, -dy), point)) {
            return false;
        }
        return d <= 9 / scale;
    }
    // The radius takes over above 6: the largest dot, 7.4, reaches 18.5 window points.
    return d <= std::max(15.0, 2.5 * noteEdgeDotRadius(note, space)) / scale;
}

} // namespace vq::annotations
