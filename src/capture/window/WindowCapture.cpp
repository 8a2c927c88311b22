/*
 * Produces the picture of a single window from one of two sources. The window's own pixels are
 * tried first; if they are absent, too small or cannot be styled, the window's visible part is cut
 * from the display's frozen picture. Both ways end in the same styling, and only a failure of the
 * second one reaches the caller.
 */
#include "capture/window/WindowCapture.h"

#include "capture/AreaCapture.h"
#include "capture/CaptureLog.h"
#include "capture/window/WindowStyling.h"
#include "foundation/Localized.h"
#include "foundation/PirkError.h"

#include <algorithm>

namespace vq::capture {

QRectF visibleWindowRect(const TargetWindow& window, const CapturedScreen& entry)
{
    // Without a screen the size is empty, so the intersection is empty too and the cut below ends
    // in the error.
    const QSizeF screenSize = entry.screen ? entry.screen->frame.size() : QSizeF();
    return window.frame.intersected(QRectF(QPointF(0, 0), screenSize));
}

QImage captureWindowImage(const TargetWindow& window, const CapturedScreen& entry, bool withShadow,
                          const WindowPixelsReader& readPixels)
{
    const double scale = std::max(entry.screen ? entry.screen->backingScaleFactor : 1.0, 1.0);
    if (window.window && readPixels) {
        const QImage own = readPixels(window.window->windowID);
        if (!own.isNull() && own.width() >= 4 && own.height() >= 4) {
            try {
                qCInfo(lcCapture) << "window" << window.window->windowID << "read from its own pixels" << own.size();
                // The window's pixmap has square corners: they are cut here.
                return stylizeWindowImage(own, withShadow, true, scale);
            } catch (const std::exception& e) {
                // The exception is only logged; control goes on to the cut below.
                qCInfo(lcCapture) << "styling the window's own pixels failed, cutting from the frozen picture:"
                                  << e.what();
            }
        } else {
            qCInfo(lcCapture) << "no pixels of window" << window.window->windowID
                              << "of its own; cutting from the frozen picture";
        }
    }
    const QRectF visible = visibleWindowRect(window, entry);
    qCInfo(lcCapture) << "window" << window.windowID << "cut from the frozen picture at" << visible;
    const QSizeF screenSize = entry.screen ? entry.screen->frame.size() : QSizeF();
    // An empty rectangle skips the crop and leaves a null image, which the next check turns into
    // the error.
    const QImage crop = visible.isEmpty() ? QImage() : AreaCapture::cropAtScale(entry.image, screenSize, visible);
    if (crop.isNull() || crop.width() < 4 || crop.height() < 4) {
        throw foundation::PirkError(foundation::localized(QStringLiteral("窗口已关闭或无法截取")));
    }
    return stylizeWindowImage(crop, withShadow, true, scale);
}

} // namespace vq::capture
