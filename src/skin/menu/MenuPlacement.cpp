#include "skin/menu/MenuPlacement.h"

#include <algorithm>

namespace vq::skin {

namespace {

double top(const QRectF& r)
{
    return r.y() + r.height();
}

// Like std::clamp, but the lower bound wins when the range is empty.
double limit(double value, double low, double high)
{
    return std::max(std::min(value, high), low);
}

} // namespace

QRectF menuUsableArea(const std::optional<QRectF>& visibleFrame)
{
    return visibleFrame.value_or(QRectF(0, 0, 1280, 800)).adjusted(6, 6, -6, -6);
}

QRectF menuAreaBelowAnchor(const QRectF& area, QPointF anchor)
{
    const double ceiling = std::min(top(area), anchor.y() - 6);
    // A tray in the lower half of the screen (a bottom panel) leaves too little below it: the
    // menu is kept inside the area as before.
    if (ceiling - area.y() < area.height() / 2) {
        return area;
    }
    return QRectF(area.x(), area.y(), area.width(), ceiling - area.y());
}

MenuPanelPlacement placeMenuPanel(QPointF anchor, QSizeF menuSize, const QRectF& area)
{
    MenuPanelPlacement placement;
    QSizeF size = menuSize;
    if (area.height() < menuSize.height()) {
        placement.scrolls = true;
        size.setHeight(area.height());
    }
    const double x = limit(anchor.x() - size.width() / 2, area.x(), area.x() + area.width() - size.width());
    const double y = limit(anchor.y() - size.height() - 6, area.y(), top(area) - size.height());
    placement.frame = QRectF(QPointF(x, y), size);
    return placement;
}

QRectF placeSubmenuPanel(const QRectF& parentFrame, const QRectF& rowRect, QSizeF childSize, const QRectF& area)
{
    const double areaRight = area.x() + area.width();
    double x = parentFrame.x() + parentFrame.width() + 3;
    if (x + childSize.width() > areaRight) {
        x = parentFrame.x() - childSize.width() - 3;
    }
    x = limit(x, area.x(), areaRight - childSize.width());
    const double y = limit(top(rowRect) + 8 - childSize.height(), area.y(), top(area) - childSize.height());
    return QRectF(QPointF(x, y), childSize);
}

} // namespace vq::skin
