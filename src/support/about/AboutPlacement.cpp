#include "support/about/AboutPlacement.h"

#include <algorithm>
#include <cmath>

namespace vq::support {

QPointF aboutWindowOrigin(const QRectF& visible, const QSizeF& frame)
{
    const double x = std::round(visible.center().x() - frame.width() / 2);
    const double room = visible.height() - frame.height() - 24;
    const double offset = room >= 0 ? std::min(220.0, room) : 0.0;
    // Worked in distances from the top edge: the window's top is at least `offset` below it.
    const double centredTop = std::round(visible.height() / 2 - frame.height() / 2);
    double top = std::max(std::round(offset), centredTop);
    // Never closer than 12 points to the bottom of the visible area.
    top = std::min(top, visible.height() - 12 - frame.height());
    return {x, visible.top() + top};
}

} // namespace vq::support
