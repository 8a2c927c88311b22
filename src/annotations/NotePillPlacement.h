#pragma once

#include <QRectF>
#include <QSizeF>

#include <optional>

namespace vq::annotations {

// Where a note's confirm pill of size goes beside the note (its bubble body and, when it points
// somewhere, its leader's bounds, in the same coordinates) inside area: below, above, right or
// left of the bubble, gap points away, each clamped into the area; the one that covers the
// bubble and the leader least wins, then the one moved least by the clamping, then the earlier.
QRectF placeNoteConfirmPill(const QRectF& body, const std::optional<QRectF>& leader, const QSizeF& size, double gap,
                            const QRectF& area);

} // namespace vq::annotations
