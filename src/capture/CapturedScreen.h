#pragma once

#include "platform/ScreenCapture.h"
#include "platform/ScreenInfo.h"

#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>

#include <optional>

namespace vq::capture {

// One window that can be picked in window mode, on one display.
struct TargetWindow {
    quint32 windowID = 0;
    QString appName; // trimmed; empty without an owning application
    QString title; // trimmed; empty when the window has none
    QRectF frame; // whole frame in points, relative to the display's top-left corner, y down
    // Kept so a picked window can be taken on its own; absent: cut from the frozen image.
    std::optional<platform::CaptureWindow> window;
};

// One frozen display.
struct CapturedScreen {
    platform::ScreenRef screen;
    QImage image; // pixels = points x backing scale
    platform::CaptureDisplay display;
    QList<TargetWindow> windows; // front to back; empty when candidates were not asked for
    // The candidates are listed after the picture and come to the overlay apart.
    bool windowsFollow = false;
};

} // namespace vq::capture
