/*
 * Restarts the idle time once the pointer is over 1.5 points from the stored point, so slow drift
 * adds up.
 */
#include "scroll/PointerIdle.h"

#include <cmath>

namespace vq::scroll {

void PointerIdle::look(QPointF location, double uptime)
{
    const QPointF d = location - point;
    if (std::hypot(d.x(), d.y()) > 1.5) {
        point = location;
        idleSince = uptime;
    }
}

} // namespace vq::scroll
