#pragma once

#include "capture/CapturedScreen.h"

#include <QSet>

#include <memory>
#include <optional>
#include <stop_token>

namespace vq::capture {

// Freezing displays: the one place that asks the capture service for still pictures of whole
// displays or rectangles of them. The functions here block on the service and are run off the
// main thread by the caller; everything they need of the screens is handed in.

// What the caller read of the screens on the main thread.
struct ScreenLayout {
    QList<platform::ScreenRef> screens; // in the platform's order
    double primaryHeight = 900.0; // primaryScreenHeight(900)
};

// Which of the program's windows stay out of the pictures.
struct OwnWindowRule {
    qint64 processID = 0;
    bool onlyListed = false; // the About or feedback window is open: only the listed ones stay out
    QSet<quint32> listed;
};

// The windows of the process (only the listed ones when onlyListed); unowned windows never.
QList<platform::CaptureWindow> ownWindowsToExclude(const QList<platform::CaptureWindow>& windows,
                                                   const OwnWindowRule& rule);

// Pixel size for a rectangle of points at a scale: each side rounded, halves away from zero.
QSize capturePixelSize(const QSizeF& points, double scale);

// The display of a screen: the first whose identifier equals the screen's number (0 when unknown).
std::optional<platform::CaptureDisplay> displayForScreen(const QList<platform::CaptureDisplay>& displays,
                                                         const platform::ScreenInfo& screen);

// A still picture of the display (rect in points relative to its top-left; whole display when absent).
QImage captureDisplayImage(platform::ScreenCapture& capture, const platform::CaptureDisplay& display,
                           const platform::ScreenInfo& screen, const QList<platform::CaptureWindow>& exclude,
                           const std::optional<QRectF>& rect);

// The screen's display, fresh content each time. Throws PirkError("没有可截图的显示器") when no
// display matches.
QImage captureScreenImage(platform::ScreenCapture& capture, const platform::ScreenInfo& screen,
                          const std::optional<QRectF>& rect, const OwnWindowRule& rule);

// The same picture held where the capture service read it (platform::ScreenFrame), for a reader
// that needs its colours before an image of its own. Without a compositor the display is asked
// for with the picture (one round trip); under one, first, as for the other pictures: the repaints
// the wait for the program's windows counts are then the compositor's frames, and a read sent
// at once after them once caught the area of a window just gone still black.
std::unique_ptr<platform::ScreenFrame> captureScreenFrame(platform::ScreenCapture& capture,
                                                          const platform::ScreenInfo& screen, const OwnWindowRule& rule,
                                                          bool composited);

// The same, falling back to the given display when none matches.
QImage captureScreenRegion(platform::ScreenCapture& capture, const platform::CaptureDisplay& fallback,
                           const platform::ScreenInfo& screen, const std::optional<QRectF>& rect,
                           const OwnWindowRule& rule);

// Every screen that has a display, frozen one after another, with the window candidates on it when
// includeWindows. Throws the first failure (no partial result), or PirkError("没有可截图的显示器").
QList<CapturedScreen> loadCaptureTargets(platform::ScreenCapture& capture, const ScreenLayout& layout,
                                         bool includeWindows, const OwnWindowRule& rule);
// The same without the candidates: the pictures alone, as soon as they are read (listing the
// windows takes a dozen round trips per window, which the selection overlay need not wait for).
QList<CapturedScreen> loadCapturePictures(platform::ScreenCapture& capture, const ScreenLayout& layout,
                                          const OwnWindowRule& rule);
// The window candidates on each of the entries' displays (in their order, front to back), read
// now. Throws the service's failure. Once stop is requested the server is asked nothing more,
// and what comes back is not to be used.
QList<QList<TargetWindow>> listTargetWindows(platform::ScreenCapture& capture, const ScreenLayout& layout,
                                             const OwnWindowRule& rule, const QList<CapturedScreen>& entries,
                                             const std::stop_token& stop = {});

} // namespace vq::capture
