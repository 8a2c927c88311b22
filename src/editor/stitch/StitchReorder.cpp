/*
 * Geometry for dragging an item to a new place in a stitched image, free of any state: the caller
 * passes the current frames each time. A hit test finds the item, the floating frame follows the
 * pointer along one axis, and its leading edge then decides whether the item changes places with a
 * direct neighbour, one step per call.
 */
#include "editor/stitch/StitchReorder.h"

#include "foundation/Localized.h"

#include <algorithm>

namespace vq::editor {

std::optional<int> stitchItemAt(const QList<QRectF>& frames, QPointF point)
{
    // QRectF counts its edges as inside, so a point on an edge shared by two items goes to the
    // lower index.
    for (int i = 0; i < frames.size(); ++i) {
        if (frames[i].contains(point)) {
            return i;
        }
    }
    return std::nullopt;
}

QRectF stitchFloatingFrame(const QRectF& frame, QPointF pointer, QPointF grabOffset, QSizeF imageSize,
                           stitching::Direction direction)
{
    if (direction == stitching::Direction::horizontal) {
        // An item 300 wide in an image 1000 wide stops at x = 700. The inner maximum keeps that
        // limit at 0 when the item is larger than the image.
        const double x =
            std::min(std::max(imageSize.width() - frame.width(), 0.0), std::max(pointer.x() - grabOffset.x(), 0.0));
        return QRectF(QPointF(x, frame.top()), frame.size());
    }
    const double y =
        std::min(std::max(imageSize.height() - frame.height(), 0.0), std::max(pointer.y() - grabOffset.y(), 0.0));
    return QRectF(QPointF(frame.left(), y), frame.size());
}

std::optional<int> stitchReorderTarget(const QList<QRectF>& frames, int u, const QRectF& floating,
                                       stitching::Direction direction)
{
    if (u < 0 || u >= frames.size()) {
        return std::nullopt;
    }
    const bool horizontal = direction == stitching::Direction::horizontal;
    const auto minOf = [horizontal](const QRectF& r) { return horizontal ? r.left() : r.top(); };
    const auto maxOf = [horizontal](const QRectF& r) { return horizontal ? r.right() : r.bottom(); };
    const QRectF& f = frames[u];
    const double held = minOf(floating);
    if (u > 0) {
        const double d = minOf(f) - minOf(frames[u - 1]);
        if (d > 0 && held < minOf(f) - 0.52 * d) {
            return u - 1;
        }
    }
    if (u + 1 < frames.size()) {
        // Trailing edges give the held item's shift when it changes places with a next item of
        // another size. Widths 300 and 500 with a gap of 10 give d = 510, so it moves on past
        // 265.2; once laid out at 510 it moves back only below 244.8, and the band between stops
        // flicker.
        const double d = maxOf(frames[u + 1]) - maxOf(f);
        if (d > 0 && held > minOf(f) + 0.52 * d) {
            return u + 1;
        }
    }
    return std::nullopt;
}

QString stitchMovedBadge(int origin, int final)
{
    if (origin == final) {
        return {};
    }
    return foundation::localized(QStringLiteral("已将第 {0} 张移至第 {1} 位"), {origin + 1, final + 1});
}

} // namespace vq::editor
