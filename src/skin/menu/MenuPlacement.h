#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>

namespace vq::skin {

// Where popup panels go, in the global y-up space (a rect's y is its bottom edge).

// The area a menu may use: the screen's visible frame, or 0, 0, 1280, 800 without a screen,
// inset by 6 points.
QRectF menuUsableArea(const std::optional<QRectF>& visibleFrame);

// The part of the area from 6 points below the anchor down: a menu hung from a tray icon stays
// off the panel that holds the icon, also where the visible frame does not leave that panel out
// (on X11, Qt gives the whole monitor as the visible frame once there are several monitors).
// An anchor in the lower half of the area keeps the whole area.
QRectF menuAreaBelowAnchor(const QRectF& area, QPointF anchor);

struct MenuPanelPlacement {
    QRectF frame;
    bool scrolls = false; // the menu is taller than the area and scrolls inside the panel
};

// A root menu hangs 6 points below the anchor, centred on it, inside the area; when it cannot
// fit, the left and bottom edges win. A menu taller than the area scrolls in a panel as high as
// the area.
MenuPanelPlacement placeMenuPanel(QPointF anchor, QSizeF menuSize, const QRectF& area);

// A submenu opens 3 points right of its parent when it fits there, else left of it, with its
// top 8 points above the top of the row that opened it; always inside the area.
QRectF placeSubmenuPanel(const QRectF& parentFrame, const QRectF& rowRect, QSizeF childSize, const QRectF& area);

} // namespace vq::skin
