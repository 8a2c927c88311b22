/*
 * Chooses a spot for the pill by giving each of four candidate positions a cost and keeping the
 * cheapest.
 */
#include "annotations/NotePillPlacement.h"

#include <QLineF>

#include <algorithm>
#include <cmath>

namespace vq::annotations {

QRectF placeNoteConfirmPill(const QRectF& body, const std::optional<QRectF>& leader, const QSizeF& size, double gap,
                            const QRectF& area)
{
    const double w = size.width();
    const double h = size.height();
    const QPointF candidates[] = {
        {body.center().x() - w / 2, body.bottom() + gap}, // below
        {body.center().x() - w / 2, body.top() - h - gap}, // above
        {body.right() + gap, body.center().y() - h / 2}, // right
        {body.left() - w - gap, body.center().y() - h / 2}, // left
    };
    const auto overlap = [](const QRectF& a, const QRectF& b) {
        const QRectF both = a.intersected(b);
        return both.isEmpty() ? 0.0 : both.width() * both.height();
    };
    // The margins make near misses count as overlap: 6 units around the bubble, 10 around the
    // leader.
    const QRectF aroundBody = body.adjusted(-6, -6, 6, 6);
    const std::optional<QRectF> aroundLeader =
        leader ? std::optional(leader->adjusted(-10, -10, 10, 10)) : std::nullopt;
    QRectF best;
    double bestCost = 0;
    for (int k = 0; k < 4; ++k) {
        const QPointF wanted = candidates[k];
        // The inner max keeps clamp's bounds in order when the pill is larger than area; it then
        // sits at area's left or top edge.
        const QPointF p(std::round(std::clamp(wanted.x(), area.left(), std::max(area.left(), area.right() - w))),
                        std::round(std::clamp(wanted.y(), area.top(), std::max(area.top(), area.bottom() - h))));
        const QRectF pill(p, size);
        // With no overlap and no shift, below costs 0, above 2, right 4 and left 6. A shift of 10
        // units adds 5, while one square unit over the padded bubble adds 10.
        double cost = 2.0 * k + 10 * overlap(pill, aroundBody) + 0.5 * QLineF(p, wanted).length();
        if (aroundLeader) {
            cost += 6 * overlap(pill, *aroundLeader);
        }
        if (k == 0 || cost < bestCost) {
            best = pill;
            bestCost = cost;
        }
    }
    return best;
}

} // namespace vq::annotations
