#pragma once

#include <QPointF>

namespace vq::scroll {

// Where the pointer was last seen and when it last moved by more than 1.5 points; a single
// wheel event waits until the user's hand has rested for a moment.
struct PointerIdle {
    QPointF point;
    double idleSince = 0; // uptime, seconds

    void look(QPointF location, double uptime);
    bool restedFor(double seconds, double uptime) const { return uptime - idleSince >= seconds; }
};

} // namespace vq::scroll
