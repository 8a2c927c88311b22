#pragma once

#include <QRectF>
#include <QSizeF>

#include <optional>

namespace vq::skin {

// Where a badge of size goes inside area so that it covers as little of avoid as it can: the
// first of top centre, bottom centre, top left, top right, bottom left and bottom right whose
// overlap with avoid is smallest (the top centre without anything to avoid). The badge is
// shrunk to the area less 8 x 16 points.
QRectF placeBadgeFrame(const std::optional<QRectF>& avoid, const QSizeF& size, const QRectF& area);

} // namespace vq::skin
