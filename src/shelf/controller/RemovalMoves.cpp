// Where each card glides when the shelf closes up after a discard.
#include "shelf/controller/RemovalMoves.h"

#include <algorithm>

namespace vq::shelf {

QList<RemovalMove> zipRemovalMoves(const QList<QUuid>& cards, const QList<QRectF>& targets,
                                   const std::optional<QHash<QUuid, QRectF>>& slots)
{
    QList<RemovalMove> moves;
    // Cards or targets beyond the shorter list get no move: 3 cards and 2 targets give 2 moves.
    const qsizetype n = std::min(cards.size(), targets.size());
    for (qsizetype i = 0; i < n; ++i) {
        const QRectF start = slots && slots->contains(cards[i]) ? slots->value(cards[i]) : targets[i];
        moves.append({cards[i], start, targets[i]});
    }
    return moves;
}

// The factor is not clamped: 0 gives a and 1 gives b. An x going from 10 to 30 is 15 at 0.25.
QRectF interpolateRect(const QRectF& a, const QRectF& b, double f)
{
    return {a.x() + (b.x() - a.x()) * f, a.y() + (b.y() - a.y()) * f, a.width() + (b.width() - a.width()) * f,
            a.height() + (b.height() - a.height()) * f};
}

} // namespace vq::shelf
