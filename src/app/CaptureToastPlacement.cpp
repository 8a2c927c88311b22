/*
 * Works out the toast's width and frame from the rectangles and the pointer it is given, without
 * asking the platform, and clamps the result to the visible frame less 8 points on each side.
 */
#include "app/CaptureToastPlacement.h"

#include <algorithm>
#include <cmath>

namespace vq::app {

namespace {

QRectF usableArea(const QRectF& visible)
{
    return visible.adjusted(8, 8, -8, -8);
}

} // namespace

double captureToastWidth(double textWidth, const QRectF& visibleFrame)
{
    // The screen's limit is applied last and so beats the minimum: a text of 100.2 gives 101 + 36
    // = 137, raised to 220, but a usable width of 200 makes it 200.
    return std::min(std::max(std::ceil(textWidth) + 36, 220.0), usableArea(visibleFrame).width());
}

QRectF captureToastFrame(double width, const std::optional<QRectF>& anchor, const QPointF& pointer,
                         const QRectF& screenFrame, const QRectF& visibleFrame)
{
    const QRectF v = usableArea(visibleFrame);
    // y up: top() is the lowest y, bottom() the highest.
    const double minX = v.left(), maxX = v.right(), minY = v.top(), maxY = v.bottom();
    // Both sides must reach 75 percent: on a 1000 by 800 screen, 750 by 600 counts as large, while
    // a full-width strip does not.
    const bool large =
        anchor && anchor->width() >= 0.75 * screenFrame.width() && anchor->height() >= 0.75 * screenFrame.height();
    double x = 0, y = 0;
    if (large) {
        x = std::max(minX, std::min(v.center().x() - width / 2, maxX - width));
        y = std::min(maxY - 66, std::max(minY + 40, std::round(v.center().y() + 0.14 * v.height())));
    } else {
        const QRectF r = anchor ? *anchor : QRectF(pointer, QSizeF(0, 0));
        x = std::max(minX, std::min(r.center().x() - width / 2, maxX - width));
        // 52 is the height of 42 plus a gap of 10: an area whose lower edge is at y 300 gets a
        // toast from 248 to 290. Near the bottom of the screen the clamp lifts it, possibly over
        // the area.
        y = std::max(minY, std::min(r.top() - 52, maxY - kCaptureToastHeight));
    }
    return QRectF(x, y, width, kCaptureToastHeight);
}

} // namespace vq::app
