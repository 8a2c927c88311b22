#pragma once

#include "platform/ScreenInfo.h"

#include <QList>
#include <QPointF>
#include <QRectF>

#include <optional>

class QWindow;

namespace vq::foundation {

using platform::ScreenRef;

// Finding displays, in points in the global y-up space, through the screens service. Main thread.

// The screen's display identifier; 0 (never matching a screen) when unknown or for no screen.
quint32 screenDisplayID(const ScreenRef& screen);
// The first current screen with the identifier; null for 0 or when none has it.
ScreenRef screenForDisplayID(quint32 displayID);
// The screen under a point: its frame (half-open), else its frame grown by 1 point, else the main
// screen, else the first; null only without screens.
ScreenRef screenContaining(const QPointF& point);
// A live screen for a possibly stale one: found again by identifier, else the same object if still
// listed, else (and without a screen) the screen under the mouse.
ScreenRef resolveScreen(const ScreenRef& screen);
// The index of the frame that holds the rectangle best: the largest positive overlap (the earlier
// on ties), else the first containing its centre, else the first containing its minimum corner.
std::optional<qsizetype> bestFrameIndex(const QList<QRectF>& frames, const QRectF& rect);
// The screen that best holds the rectangle; without one, or when none fits, the screen under the mouse.
ScreenRef screenForRect(const std::optional<QRectF>& rect);

// Where a window is: the screen it reports (null when none) and its frame.
struct WindowPlacement {
    ScreenRef reportedScreen;
    QRectF frame;
};
// The screen a window is on: the screen it reports, found again; else by its frame. Without a
// window, the screen under the mouse.
ScreenRef screenForWindow(const std::optional<WindowPlacement>& window);
ScreenRef screenForWindow(const QWindow* window);

// The height of the screen at origin (0, 0), else of the first screen, else defaultHeight.
double primaryScreenHeight(double defaultHeight);

// Half-open containment: the minimum edges belong to the rectangle, the maximum edges do not.
bool rectContainsPoint(const QRectF& rect, const QPointF& point);

} // namespace vq::foundation
