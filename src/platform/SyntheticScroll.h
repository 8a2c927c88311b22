#pragma once

#include "platform/Services.h"

#include <QPointF>

namespace vq::platform {

// Synthetic mouse-wheel input for other programs' windows. Amounts are in points; a positive
// amount moves the content toward its end (as a wheel turned toward the user does). Main thread.
class SyntheticScroll {
public:
    virtual ~SyntheticScroll() = default;

    // False when no wheel input can be made (no X server, no XTest).
    virtual bool canScroll() const = 0;
    // Scrolls whatever lies under the pointer.
    virtual void scrollAtPointer(double points) = 0;
    // Scrolls what lies at location (global y-up points) and puts the pointer back where it was.
    virtual void scrollAt(QPointF location, double points) = 0;
    // Raises and focuses the other program's ordinary window that covers location, if any; the
    // program's own windows are skipped. True when a window was found.
    virtual bool activateWindowAt(QPointF location) = 0;
};

template <>
std::shared_ptr<SyntheticScroll> makeDefaultService<SyntheticScroll>();

} // namespace vq::platform
