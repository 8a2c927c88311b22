/*
 * Picks a display for an identifier, a point, a rectangle or a window. Identifier and listing
 * checks come first, geometry next, and the screen under the mouse is the last resort, through
 * screenContaining. The screen list is asked from the service again for each lookup and nothing is
 * cached here, so a result reflects the displays present at the time of the call.
 */
#include "foundation/ScreenLookup.h"

#include "platform/Screens.h"
#include "platform/Services.h"

namespace vq::foundation {

namespace {

platform::Screens& screensService()
{
    return platform::service<platform::Screens>();
}

bool isListed(const QList<ScreenRef>& screens, const ScreenRef& screen)
{
    return std::find(screens.begin(), screens.end(), screen) != screens.end();
}

} // namespace

bool rectContainsPoint(const QRectF& rect, const QPointF& point)
{
    // Half-open edges give a shared border to one screen: with frames spanning x 0 to 1920 and
    // 1920 to 3840, x = 1920 lies in the second alone.
    return point.x() >= rect.left() && point.x() < rect.left() + rect.width() && point.y() >= rect.top()
        && point.y() < rect.top() + rect.height();
}

quint32 screenDisplayID(const ScreenRef& screen)
{
    return screen && screen->displayNumber ? *screen->displayNumber : 0;
}

ScreenRef screenForDisplayID(quint32 displayID)
{
    // Screens without a display number also yield 0, so without this check 0 would match the first
    // of those.
    if (displayID == 0) {
        return nullptr;
    }
    for (const ScreenRef& screen : screensService().screens()) {
        if (screenDisplayID(screen) == displayID) {
            return screen;
        }
    }
    return nullptr;
}

ScreenRef screenContaining(const QPointF& point)
{
    const QList<ScreenRef> screens = screensService().screens();
    for (const ScreenRef& screen : screens) {
        if (rectContainsPoint(screen->frame, point)) {
            return screen;
        }
    }
    // Points on the right or top edge, and in gaps between screens.
    for (const ScreenRef& screen : screens) {
        // A second pass, so a neighbour that truly contains the point wins over a grown frame.
        // With height 1080 from y = 0, y = 1080 misses above and matches here.
        if (rectContainsPoint(screen->frame.adjusted(-1, -1, 1, 1), point)) {
            return screen;
        }
    }
    if (ScreenRef main = screensService().mainScreen()) {
        return main;
    }
    return screens.isEmpty() ? nullptr : screens.first();
}

ScreenRef resolveScreen(const ScreenRef& screen)
{
    if (screen) {
        if (ScreenRef found = screenForDisplayID(screenDisplayID(screen))) {
            return found;
        }
        // A screen without a number can be confirmed only by being the same object.
        if (isListed(screensService().screens(), screen)) {
            return screen;
        }
    }
    return screenContaining(screensService().mouseLocation());
}

std::optional<qsizetype> bestFrameIndex(const QList<QRectF>& frames, const QRectF& rect)
{
    if (frames.isEmpty()) {
        return std::nullopt;
    }
    // Normalizing turns a rectangle at x = 100 with width -50 into x = 50, width 50, so areas stay
    // positive.
    const QRectF standard = rect.normalized();
    std::optional<qsizetype> best;
    double bestArea = 0.0;
    for (qsizetype i = 0; i < frames.size(); ++i) {
        const QRectF overlap = frames[i].normalized().intersected(standard);
        if (overlap.width() <= 0.0 || overlap.height() <= 0.0) {
            continue;
        }
        const double area = overlap.width() * overlap.height();
        // Strictly greater keeps the earlier frame on a tie: overlaps of 500 and 500 give the
        // first index.
        if (!best || area > bestArea) {
            best = i;
            bestArea = area;
        }
    }
    if (best) {
        return best;
    }
    // Reached without a positive overlap, as for a rectangle of zero size. The centre is tried
    // against every frame before the corner is.
    for (const QPointF& probe : {standard.center(), standard.topLeft()}) {
        for (qsizetype i = 0; i < frames.size(); ++i) {
            if (rectContainsPoint(frames[i], probe)) {
                return i;
            }
        }
    }
    return std::nullopt;
}

ScreenRef screenForRect(const std::optional<QRectF>& rect)
{
    if (rect) {
        // One snapshot serves both the frames and the final indexing, so the index fits the list.
        const QList<ScreenRef> screens = screensService().screens();
        QList<QRectF> frames;
        for (const ScreenRef& screen : screens) {
            frames.append(screen->frame);
        }
        if (const auto index = bestFrameIndex(frames, *rect)) {
            return screens[*index];
        }
    }
    return screenContaining(screensService().mouseLocation());
}

ScreenRef screenForWindow(const std::optional<WindowPlacement>& window)
{
    if (!window) {
        return screenForRect(std::nullopt);
    }
    if (const ScreenRef& reported = window->reportedScreen) {
        if (ScreenRef found = screenForDisplayID(screenDisplayID(reported))) {
            return found;
        }
        if (isListed(screensService().screens(), reported)) {
            return reported;
        }
    }
    return screenForRect(window->frame);
}

ScreenRef screenForWindow(const QWindow* window)
{
    if (!window) {
        // The explicit optional type selects the other overload.
        return screenForWindow(std::optional<WindowPlacement>());
    }
    auto& screens = screensService();
    return screenForWindow(WindowPlacement{screens.screenOfWindow(window), screens.frameOfWindow(window)});
}

double primaryScreenHeight(double defaultHeight)
{
    const QList<ScreenRef> screens = screensService().screens();
    for (const ScreenRef& screen : screens) {
        if (screen->frame.topLeft() == QPointF(0, 0)) {
            return screen->frame.height();
        }
    }
    return screens.isEmpty() ? defaultHeight : screens.first()->frame.height();
}

} // namespace vq::foundation
