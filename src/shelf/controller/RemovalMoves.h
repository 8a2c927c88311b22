#pragma once

#include <QHash>
#include <QList>
#include <QRectF>
#include <QUuid>

#include <optional>

namespace vq::shelf {

// One card's glide after a discard: from its held slot to its compact place.
struct RemovalMove {
    QUuid id;
    QRectF start;
    QRectF target;
};

// Pairs the cards (by record id, in order) with their new resting frames; a card without a held
// slot starts at its target and does not move.
QList<RemovalMove> zipRemovalMoves(const QList<QUuid>& cards, const QList<QRectF>& targets,
                                   const std::optional<QHash<QUuid, QRectF>>& slots);

// a + (b - a) * f for x, y, width and height.
QRectF interpolateRect(const QRectF& a, const QRectF& b, double f);

// Smoothstep: t² (3 - 2t).
inline double smoothstep(double t)
{
    return t * t * (3 - 2 * t);
}

} // namespace vq::shelf
