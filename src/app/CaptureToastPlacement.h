#pragma once

#include <QPointF>
#include <QRectF>

#include <optional>

namespace vq::app {

inline constexpr double kCaptureToastHeight = 42;

// The toast's width for a text of the given width on a screen: the text plus 36 points, at
// least 220, at most the usable area (visible frame inset by 8 points).
double captureToastWidth(double textWidth, const QRectF& visibleFrame);

// The toast's frame in the global y-up space: centred a little above the middle of the screen
// for a full-screen capture, else centred 10 points below the captured area (or the pointer),
// kept inside the usable area.
QRectF captureToastFrame(double width, const std::optional<QRectF>& anchor, const QPointF& pointer,
                         const QRectF& screenFrame, const QRectF& visibleFrame);

} // namespace vq::app
