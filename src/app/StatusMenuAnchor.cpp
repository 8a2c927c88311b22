#include "app/StatusMenuAnchor.h"

#include <algorithm>
#include <cmath>

namespace vq::app {

std::optional<QPointF> statusItemAnchor(const QRectF& iconRect, const QRectF& screenFrame)
{
    if (!iconRect.isValid() || iconRect.isEmpty() || !std::isfinite(iconRect.width())
        || !std::isfinite(iconRect.height()) || !iconRect.intersects(screenFrame)) {
        return std::nullopt;
    }
    return QPointF(iconRect.center().x(), iconRect.top()); // y up: top() is the lower edge
}

QPointF fallbackMenuAnchor(const QRectF& visible)
{
    return QPointF(std::max(visible.left() + 160, visible.right() - 160),
                   visible.bottom()); // bottom() = top edge (y up)
}

} // namespace vq::app
