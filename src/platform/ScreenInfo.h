#pragma once

#include <QPointer>
#include <QRectF>
#include <QScreen>
#include <QString>

#include <memory>
#include <optional>

namespace vq::platform {

// One display as the program sees it, in points in the global y-up space (origin at the
// bottom-left of the primary display). An object describes the display at one moment: after a
// change of the display configuration the service hands out new objects, and a kept one may be
// stale (find it again through its displayNumber).
struct ScreenInfo {
    // The display's identifier; nullopt when the system reports none.
    std::optional<quint32> displayNumber;
    QString name;
    QRectF frame;
    QRectF visibleFrame;
    double backingScaleFactor = 1.0;
    // Top safe-area inset and the areas left and right of a camera cut-out (none on Linux).
    double safeAreaTop = 0.0;
    std::optional<QRectF> auxiliaryTopLeftArea;
    std::optional<QRectF> auxiliaryTopRightArea;
    // The Qt screen behind it, for placing widgets; null for fake screens.
    QPointer<QScreen> qscreen;

    bool sameState(const ScreenInfo& other) const
    {
        return displayNumber == other.displayNumber && name == other.name && frame == other.frame
            && visibleFrame == other.visibleFrame && backingScaleFactor == other.backingScaleFactor
            && safeAreaTop == other.safeAreaTop && auxiliaryTopLeftArea == other.auxiliaryTopLeftArea
            && auxiliaryTopRightArea == other.auxiliaryTopRightArea && qscreen == other.qscreen;
    }
};

// Screens are passed around as shared immutable objects; identity tells a kept object from a
// fresh one.
using ScreenRef = std::shared_ptr<const ScreenInfo>;

} // namespace vq::platform
