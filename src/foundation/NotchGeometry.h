#pragma once

#include "platform/ScreenInfo.h"

#include <QRectF>

#include <optional>

namespace vq::foundation {

// The stored values 0 to 3 are kept.
enum class NotchKind { notch = 0, oversizedNotch = 1, none = 2, insetOnly = 3 };

// The cut-out at the top of one screen, in points in the global y-up space.
struct NotchGeometry {
    QRectF frame;
    QRectF visibleFrame;
    std::optional<QRectF> notchRect; // the area the island hugs
    NotchKind kind = NotchKind::none;
    double safeAreaTop = 0.0;
    std::optional<QRectF> anchorRect; // what panels at the top centre centre themselves on

    bool hasNotch() const { return kind == NotchKind::notch || kind == NotchKind::oversizedNotch; }
    bool operator==(const NotchGeometry&) const = default;
};

// Classifies a screen's top inset from the areas left and right of a cut-out (either may be
// missing). A display once recognised as having a notch is remembered for the life of the
// process, so a later inconclusive measurement keeps its notch. Thread-safe.
NotchGeometry computeNotchGeometry(const std::optional<QRectF>& topLeftArea, const std::optional<QRectF>& topRightArea,
                                   quint32 displayID, const QRectF& frame, const QRectF& visibleFrame,
                                   double safeAreaTop);

// The notch geometry of a screen (real screens on Linux report no inset: kind none).
NotchGeometry notchGeometry(const platform::ScreenRef& screen);

} // namespace vq::foundation
