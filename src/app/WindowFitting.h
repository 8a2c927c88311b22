#pragma once

#include <QRectF>
#include <QSizeF>

namespace vq::app {

// The frame a window takes after a display change: inside the screen's visible frame inset by
// 8 points (but at least 120 x 120), at least its minimum size, rounded to whole points. A
// window already inside keeps its frame.
QRectF fittedWindowFrame(const QRectF& frame, const QSizeF& minimumSize, const QRectF& visibleFrame);

} // namespace vq::app
