#pragma once

#include <QPointF>
#include <QRectF>

#include <optional>

namespace vq::app {

// Where the status menu hangs from the tray icon, all in the global y-up space: the middle of
// the icon's lower edge, when the icon's rectangle is known and lies on its screen. Trays that
// report no geometry give none.
std::optional<QPointF> statusItemAnchor(const QRectF& iconRect, const QRectF& screenFrame);

// Without an anchor: near the top right of the visible frame of the screen under the mouse.
QPointF fallbackMenuAnchor(const QRectF& visibleFrame);

} // namespace vq::app
