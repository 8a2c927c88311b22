/*
 * Computes where the comparison window and its parts go, as plain arithmetic on rectangles without
 * touching a widget. The window functions limit sizes to a screen's visible frame, and
 * layoutComparison works inwards from the edges: the top row first, then the pill at the bottom,
 * then the panes in the space left between. The two placement functions at the end forward to
 * shared helpers. Nothing is stored between calls.
 */
#include "comparison/model/ComparisonGeometry.h"

#include "annotations/NotePillPlacement.h"
#include "skin/BadgePlacement.h"

#include <algorithm>
#include <cmath>

namespace vq::comparison {

namespace {

// Halves away from zero, as the frames are rounded.
double roundHalfAway(double v)
{
    // Plain floor(v + 0.5) would take -2.5 to -2; negating first gives -3, mirroring 2.5 to 3.
    // Negative origins occur on screens left of or above the main one.
    return v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5);
}

} // namespace

QSizeF comparisonWindowSize(const QRectF& visible)
{
    return {std::min(visible.width() - 32, 1120.0), std::min(visible.height() - 48, 780.0)};
}

QSizeF comparisonMinimumSize(const QRectF& visible)
{
    return {std::min(std::max(visible.width() - 32, 320.0), 640.0),
            std::min(std::max(visible.height() - 48, 260.0), 420.0)};
}

OnScreenFrame keepComparisonOnScreen(const QRectF& frame, const QRectF& visible)
{
    OnScreenFrame out;
    out.minimumSize = {std::min(std::max(visible.width() - 16, 320.0), 640.0),
                       std::min(std::max(visible.height() - 16, 260.0), 420.0)};
    const QRectF allowed(visible.x() + 8, visible.y() + 8, std::max(visible.width() - 16, 120.0),
                         std::max(visible.height() - 16, 120.0));
    const auto axis = [](double size, double origin, double minimum, double roomOrigin, double room) {
        // The minimum yields to the room when the room is smaller. With size 500, origin 900,
        // minimum 640 and room 1264 from 8, the size becomes 640 and the origin 632.
        const double s = std::min(std::max(size, std::min(minimum, room)), room);
        // Uses the size already limited above, since the furthest origin depends on it.
        const double o = std::min(std::max(roomOrigin, origin), roomOrigin + room - s);
        return std::pair{roundHalfAway(o), roundHalfAway(s)};
    };
    const auto [x, w] = axis(frame.width(), frame.x(), out.minimumSize.width(), allowed.x(), allowed.width());
    const auto [y, h] = axis(frame.height(), frame.y(), out.minimumSize.height(), allowed.y(), allowed.height());
    out.frame = QRectF(x, y, w, h);
    // Rounding alone moves a size by at most half a point, so it does not count as a change.
    out.sizeChanged = std::abs(w - frame.width()) > 0.5 || std::abs(h - frame.height()) > 0.5;
    return out;
}

ComparisonLayout layoutComparison(const ComparisonLayoutInput& in)
{
    ComparisonLayout out;
    const double W = in.bounds.width();
    const double H = in.bounds.height();
    out.zoom = QRectF(14, 8, in.fitButtonWidth + 116, 28);
    out.sync = QRectF(out.zoom.right() + 16, 12, std::max(std::ceil(in.syncFittingWidth) + 4, 100.0), 22);
    const double closeWidth = std::max(std::ceil(in.closeTitleWidth) + 24, 78.0);
    out.close = QRectF(W - closeWidth - 14, 9, closeWidth, 27);
    out.hint = QRectF(out.sync.right() + 10, 11, in.hintWidth, 22);
    // The hint is the part that gives way in a narrow window; its frame is still filled in when it
    // is hidden.
    out.hintVisible = out.hint.right() <= out.close.left() - 12;
    out.pill = QRectF(std::floor((W - in.pillSize.width()) / 2), H - 16 - in.pillSize.height(), in.pillSize.width(),
                      in.pillSize.height());

    const double top = 44;
    // With a height of 780 and a pill 40 high, the pill starts at 724 and the panes get 668, or
    // 327 for each of two rows.
    const double h = std::max(out.pill.top() - 12 - top, 60.0);
    const double c = (W - 42) / 2;
    const bool twoRows = in.paneCount > 2;
    const double r = twoRows ? (h - 14) / 2 : h;
    for (int i = 0; i < in.paneCount; ++i) {
        // The third of three panes sits in the middle of the second row.
        const double x = (in.paneCount == 3 && i == 2) ? (W - c) / 2 : 14 + (i % 2) * (c + 14);
        const double y = top + (i / 2) * (r + 14);
        out.labels.append(QRectF(x, y, c, 18));
        // The 18-point label and a 6-point gap take the first 24 points of a pane.
        out.viewports.append(QRectF(x, y + 24, c, std::max(r - 24, 1.0)));
    }
    out.paneArea = QRectF(14, top, std::max(W - 28, 1.0), h);
    return out;
}

QRectF placeBadgeFrame(const std::optional<QRectF>& avoid, const QSizeF& size, const QRectF& area)
{
    return vq::skin::placeBadgeFrame(avoid, size, area);
}

QRectF placeNoteConfirmPill(const QRectF& body, const std::optional<QRectF>& leader, const QSizeF& size, double gap,
                            const QRectF& area)
{
    return vq::annotations::placeNoteConfirmPill(body, leader, size, gap, area);
}

} // namespace vq::comparison
