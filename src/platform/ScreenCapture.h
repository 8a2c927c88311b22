#pragma once

#include "platform/ScreenFrame.h"
#include "platform/Services.h"

#include <QImage>
#include <QList>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>

#include <memory>
#include <optional>
#include <stop_token>

namespace vq::platform {

// One display the capture service can take pictures of.
struct CaptureDisplay {
    quint32 displayID = 0; // the same number the screens service reports for it
    QString name;
    QRect pixelFrame; // on the whole desktop, in device pixels, y down
};

// The application that owns a window.
struct CaptureWindowOwner {
    qint64 processID = 0;
    QString applicationName;
};

// One top-level window as the capture service sees it. Frames are in device pixels: the caller
// turns them into points with the scale of the display it belongs to.
struct CaptureWindow {
    quint32 windowID = 0;
    QRect pixelFrame; // whole frame (decorations included), desktop pixels, y down
    std::optional<QString> title;
    int layer = 0; // 0 for ordinary application windows
    bool onScreen = false;
    std::optional<CaptureWindowOwner> owner;
};

struct ShareableContent {
    QList<CaptureDisplay> displays;
    QList<CaptureWindow> windows;
};

// What a backend can do; callers ask instead of guessing.
struct CaptureCapabilities {
    // Windows passed as excluded stay out of the picture. When false the caller has to take its
    // own windows off the screen before asking for a picture.
    bool excludesWindows = false;
    // shareableContent() lists windows and windowOrder() gives their stacking.
    bool listsWindows = false;
    // Pictures are read through shared memory (fast) rather than copied through the socket.
    bool sharedMemory = false;
    // The pointer never shows in a picture.
    bool leavesCursorOut = true;
    // Whether a permission gates capture at all (never on X11).
    bool needsPermission = false;
};

// The screen-capture service. Every call may be made off the main thread; errors are thrown as
// PlatformError and passed on unchanged by the callers.
class ScreenCapture {
public:
    virtual ~ScreenCapture() = default;

    virtual CaptureCapabilities capabilities() const = 0;
    virtual bool hasPermission() = 0;
    virtual void requestPermission() = 0;
    // Displays and on-screen windows (the desktop included).
    virtual ShareableContent shareableContent() = 0;
    // The same for a caller that may stop wanting it: once stop is requested, nothing more is
    // asked of the server and what was read so far comes back (a stopped caller reads none of
    // it). The default asks for it whole.
    virtual ShareableContent shareableContentUntil(const std::stop_token& stop)
    {
        (void)stop;
        return shareableContent();
    }
    // The displays alone, for a picture that leaves no window out.
    virtual QList<CaptureDisplay> displays() { return shareableContent().displays; }
    // Readies the service so that the first picture is as fast as the later ones. Blocking: run
    // it off the main thread, e.g. at launch.
    virtual void prepare() {}
    // Gives back what prepare() and the pictures taken keep for the next one (shared memory,
    // picture buffers); the next picture makes them anew. Blocking like prepare().
    virtual void relinquish() {}
    // Window numbers of the on-screen windows, front to back.
    virtual QList<quint32> windowOrder() = 0;
    // A picture of sourceRect (points, relative to the display's top-left corner) of the display,
    // outputSize pixels large, without the excluded windows where the backend can leave them out.
    virtual QImage screenshot(const CaptureDisplay& display, const QList<quint32>& excludedWindows,
                              const QRectF& sourceRect, const QSize& outputSize) = 0;
    // The same picture, held where it was read (ScreenFrame): a caller that needs its colours
    // before an image of its own takes them from there. The default holds screenshot()'s image.
    virtual std::unique_ptr<ScreenFrame> screenshotFrame(const CaptureDisplay& display,
                                                         const QList<quint32>& excludedWindows,
                                                         const QRectF& sourceRect, const QSize& outputSize)
    {
        return std::make_unique<ScreenFrame>(screenshot(display, excludedWindows, sourceRect, outputSize));
    }
    // screenshotFrame of the display with this number (the first), among the displays as they
    // are when the picture is taken: a backend may ask for both at once. Null when no display
    // has it. The default asks displays() first.
    virtual std::unique_ptr<ScreenFrame> displayFrame(quint32 displayID, const QList<quint32>& excludedWindows,
                                                      const QRectF& sourceRect, const QSize& outputSize)
    {
        for (const CaptureDisplay& display : displays()) {
            if (display.displayID == displayID) {
                return screenshotFrame(display, excludedWindows, sourceRect, outputSize);
            }
        }
        return nullptr;
    }
};

template <>
std::shared_ptr<ScreenCapture> makeDefaultService<ScreenCapture>();

} // namespace vq::platform
