/*
 * Reads the current screens into plain values that can be compared, with frames widened to whole
 * points.
 */
#include "foundation/DisplaySnapshot.h"

#include "foundation/ScreenLookup.h"
#include "platform/Screens.h"
#include "platform/Services.h"

#include <algorithm>
#include <cmath>

namespace vq::foundation {

QRectF integralRect(const QRectF& rect)
{
    const QRectF r = rect.normalized();
    if (r.width() <= 0.0 || r.height() <= 0.0) {
        return {};
    }
    // The far edges are rounded from the original edges, not from the width: left 0.5 and width 10
    // give 0 to 11.
    const double left = std::floor(r.left());
    const double bottom = std::floor(r.top());
    return {left, bottom, std::ceil(r.left() + r.width()) - left, std::ceil(r.top() + r.height()) - bottom};
}

QList<DisplaySnapshot> displaySnapshots()
{
    QList<DisplaySnapshot> result;
    for (const ScreenRef& screen : platform::service<platform::Screens>().screens()) {
        result.append({screenDisplayID(screen), integralRect(screen->frame), integralRect(screen->visibleFrame),
                       screen->backingScaleFactor});
    }
    // Sorted so that screens reported in another order still compare equal.
    std::stable_sort(result.begin(), result.end(),
                     [](const DisplaySnapshot& a, const DisplaySnapshot& b) { return a.displayID < b.displayID; });
    return result;
}

} // namespace vq::foundation
