#pragma once

#include <QPointF>
#include <QRectF>

#include <optional>

namespace vq::scroll {

// Where the frame window of a scrolling capture goes around its region. X11 cannot leave a window
// out of a picture, so the frame lies wholly outside the region: the window reaches kMargin
// points beyond it at the left, right and top and pad points below it, and the region itself is
// cut out of the window's shape.
struct FrameWindowGeometry {
    static constexpr double kMargin = 6.0;
    // The rail's centre line runs this far outside the region (its widest stroke is 3.6 points).
    static constexpr double kRailOffset = 3.0;
    // The chevron cue needs this much room below the region.
    static constexpr double kCuePad = 16.0;

    // region and screen in global y-up points.
    FrameWindowGeometry(QRectF region, QRectF screen);

    QRectF region;
    double pad = 2; // room between the region and the screen's bottom, 2 to 26
    QRectF windowFrame; // global y-up points

    // In the window's own y-down coordinates:
    QRectF regionInWindow() const;
    QRectF railRect() const;
    // The tip row of the topmost chevron, none when there is no room below the region.
    std::optional<QPointF> cueCentre() const;
};

} // namespace vq::scroll
