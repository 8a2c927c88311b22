#pragma once

#include "capture/CapturedScreen.h"

#include <QImage>
#include <QRectF>

#include <functional>

namespace vq::capture {

// Reads a window's own pixels by its window number; null when it cannot (no compositor, the
// window is gone). Called away from the main thread.
using WindowPixelsReader = std::function<QImage(quint32 windowID)>;

// The window's frame cut to its display (top-down points of the display); empty when nothing
// of it is on the display.
QRectF visibleWindowRect(const TargetWindow& window, const CapturedScreen& entry);

// One window as an image of its own, styled (corners, optional shadow): its own pixels when the
// reader gives them, else its visible part cut from the display's frozen picture. Throws
// PirkError("窗口已关闭或无法截取") when neither gives a picture of at least 4 x 4 pixels, and
// the styling's errors. Blocking; callable from any thread.
QImage captureWindowImage(const TargetWindow& window, const CapturedScreen& entry, bool withShadow,
                          const WindowPixelsReader& readPixels);

} // namespace vq::capture
