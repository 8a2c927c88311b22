/*
 * Turns a screen into the panel's frame and level, and a panel's frame into estimated card places.
 * In both branches of the placement each step needs the one before: the fused header set on the
 * view, then the handle's width, the panel's width, its height and last the frame. The card
 * estimates are plain arithmetic and touch no view; the 18 pt gap appears in both and must stay
 * the same.
 */
#include "shelf/controller/ShelfFrame.h"

#include "shelf/views/FilmShelfView.h"
#include "shelf/views/ShelfHandle.h"
#include "shelf/views/ShelfRounding.h"

#include <algorithm>
#include <cmath>

namespace vq::shelf {

ShelfPlacement computeShelfPlacement(const foundation::NotchGeometry& screen, FilmShelfView& view, int recordCount)
{
    const QRectF& V = screen.visibleFrame;
    // y-up: top() of a QRectF is its smallest y, bottom() its largest.
    const double top = std::min(screen.frame.bottom() - screen.safeAreaTop, V.bottom());
    ShelfPlacement placement;
    double width = 0;
    if (screen.kind == foundation::NotchKind::notch && screen.notchRect) {
        const QRectF& N = *screen.notchRect;
        placement.level = kShelfFusedLevel;
        // With the notch's upper edge at 1000 and top at 968, the offset is 1000 - 965 = 35.
        const double headerOffset = std::max(0.0, roundAway(N.bottom() - (top - 3)));
        view.setFusedHeader(N.width(), N.height(), headerOffset);
        const double handleLimit = std::max(V.width() - 48 - 120, 220.0);
        const double handleWidth = view.handle()->preferredWidth(true, recordCount, handleLimit);
        width = std::max(handleWidth + 120, 328.0);
        // The cap comes last and so beats the 328 minimum: a work area 360 wide gives a panel of
        // 312.
        width = std::min(std::max(width, view.preferredWidth()), V.width() - 48);
        // Whole points: a window has whole pixels, and a fractional height would move its top edge.
        const double height = std::ceil(view.preferredHeight(width));
        placement.frame = QRectF(roundAway(V.center().x() - width / 2), roundAway(N.bottom() - height), width, height);
        return placement;
    }
    placement.level = kShelfLevel;
    view.setFusedHeader(0, 24, 0);
    const double handleLimit = std::max(V.width() - 48 - 198, 148.0);
    const double handleWidth = view.handle()->preferredWidth(true, recordCount, handleLimit);
    width = std::max(handleWidth + 198, 328.0);
    width = std::min(std::max(width, view.preferredWidth()), V.width() - 48);
    const double height = std::ceil(view.preferredHeight(width));
    // With top at 1055 and a height of 120, y is 932 and the upper edge lies at 1052.
    placement.frame = QRectF(roundAway(V.center().x() - width / 2), roundAway(top - height - 3), width, height);
    return placement;
}

double estimatedCardWidth(double panelWidth, int cardCount)
{
    // A panel 344 wide with 3 cards gives (344 - 32 - 36) / 3 = 92. Zero cards count as one, which
    // avoids a division by zero.
    const double w = (panelWidth - 32 - 18 * std::max(cardCount - 1, 0)) / std::max(cardCount, 1);
    return std::clamp(w, 32.0, 176.0);
}

std::optional<QRectF> estimatedCardScreenFrame(const QRectF& F, int i, int n, double fittedThumbnailHeight)
{
    if (i < 0 || i >= n) {
        return std::nullopt;
    }
    const double W = F.width();
    const double w = estimatedCardWidth(W, n);
    // Centres the row: 2 cards on a width of 500 are held to 176 each, so x0 is 65 and the second
    // card starts at 259.
    const double x0 = (W - n * w - 18 * (n - 1)) / 2;
    const double h = std::max(fittedThumbnailHeight + 8, 44.0);
    return QRectF(F.left() + x0 + i * (w + 18), F.bottom() - 40 - h, w, h);
}

} // namespace vq::shelf
