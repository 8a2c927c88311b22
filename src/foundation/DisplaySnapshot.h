#pragma once

#include <QList>
#include <QRectF>

namespace vq::foundation {

// One display's state, comparable across calls: a list of these tells a real change of the
// display configuration from a spurious notification.
struct DisplaySnapshot {
    quint32 displayID = 0;
    QRectF frame; // whole points
    QRectF visibleFrame; // whole points
    double backingScaleFactor = 1.0;

    bool operator==(const DisplaySnapshot&) const = default;
};

// Every current screen, sorted by display identifier, ascending.
QList<DisplaySnapshot> displaySnapshots();

// The smallest rectangle of whole points around rect (an empty rectangle for an empty one).
QRectF integralRect(const QRectF& rect);

} // namespace vq::foundation
