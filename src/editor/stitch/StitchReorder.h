#pragma once

#include "stitching/StitchLayout.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <optional>
#include <utility>

namespace vq::editor {

// How far (window points) the pointer moves before a press on an item becomes a drag.
inline constexpr double kStitchDragThreshold = 4.0;

// The first item frame containing point, if any.
std::optional<int> stitchItemAt(const QList<QRectF>& frames, QPointF point);

// Where the held item floats: it follows the pointer along the stitch only, kept inside the
// stitched image (imageSize).
QRectF stitchFloatingFrame(const QRectF& frame, QPointF pointer, QPointF grabOffset, QSizeF imageSize,
                           stitching::Direction direction);

// The neighbour the held item (now at index u) has passed: it crosses 52 % of the distance to
// the neighbour's place. None when it stays.
std::optional<int> stitchReorderTarget(const QList<QRectF>& frames, int u, const QRectF& floating,
                                       stitching::Direction direction);

// Moves the element at from to index to, the others keeping their order.
template <typename T>
void moveStitchItem(QList<T>& list, int from, int to)
{
    if (from >= 0 && to >= 0 && from < list.size() && to < list.size() && from != to) {
        list.move(from, to);
    }
}

// "已将第 {0} 张移至第 {1} 位" for a move from origin to final (0-based), or empty when the item
// ended where it started.
QString stitchMovedBadge(int origin, int final);

} // namespace vq::editor
