/*
 * Turns a screen layout and a rule about the program's own windows into still pictures, and into
 * lists of windows that can be picked on each display. A picture starts with content from the
 * capture service; the screen is matched to a display by number, the program's windows are
 * filtered into an exclusion list, and a request carries the source in points and the output in
 * pixels. Window listing runs on entries that were already frozen, converts pixel frames to global
 * top-left points and then to each display's own coordinates. The functions share no state, so
 * whatever has to agree between two steps is passed along as an argument.
 */
#include "capture/DisplayCapture.h"

#include "foundation/Localized.h"
#include "foundation/PirkError.h"

#include <algorithm>
#include <cmath>

namespace vq::capture {

using platform::CaptureDisplay;
using platform::CaptureWindow;
using platform::ScreenInfo;

namespace {

// In points, so the scale matters: a window 90 pixels wide on a display of scale 2 is 45 points
// and is dropped, while one of exactly 48 stays.
constexpr double kMinimumWindowSide = 48.0;
constexpr double kMinimumOverlap = 24.0;

foundation::PirkError noDisplayError()
{
    return foundation::PirkError(foundation::localized(QStringLiteral("没有可截图的显示器")));
}

quint32 screenNumber(const ScreenInfo& screen)
{
    return screen.displayNumber.value_or(0);
}

// The screen's rectangle in global top-left points.
QRectF topDownFrame(const ScreenInfo& screen, double primaryHeight)
{
    // Screen frames have y going up, so QRectF's bottom(), which is y plus height, is the upper
    // edge here. With a primary height of 900, a screen at y 900 that is 1080 high gets 900 - 1980
    // = -1080 and so lies above the primary one.
    return QRectF(screen.frame.x(), primaryHeight - screen.frame.bottom(), screen.frame.width(), screen.frame.height());
}

struct Placed {
    CaptureDisplay display;
    platform::ScreenRef screen;
};

// A window's pixel frame in global top-left points, through the display that holds its centre.
QRectF windowFrameInPoints(const QRect& pixels, const QList<Placed>& placed, double primaryHeight)
{
    // The centre decides which single scale applies to the whole window, even when it straddles
    // displays of different scales. On a shared edge the first display in the list wins.
    const QPointF centre = QRectF(pixels).center();
    for (const Placed& p : placed) {
        if (!QRectF(p.display.pixelFrame).contains(centre)) {
            continue;
        }
        // A scale of zero or less would break the divisions below, so it counts as 1.
        const double scale = p.screen->backingScaleFactor > 0 ? p.screen->backingScaleFactor : 1.0;
        const QPointF origin = topDownFrame(*p.screen, primaryHeight).topLeft();
        // The offset is taken in pixels inside the display and only then scaled: a window at pixel
        // x 2200 on a display starting at pixel 2000 with scale 2 lies 100 points from that
        // display's left edge.
        const QPointF offset = QPointF(pixels.topLeft() - p.display.pixelFrame.topLeft()) / scale;
        return QRectF(origin + offset, QSizeF(pixels.size()) / scale);
    }
    // The centre is on none of the displays: the pixel numbers pass through unscaled, and the
    // overlap test in listTargetWindows decides whether the window is offered.
    return QRectF(pixels);
}

} // namespace

QList<CaptureWindow> ownWindowsToExclude(const QList<CaptureWindow>& windows, const OwnWindowRule& rule)
{
    QList<CaptureWindow> own;
    for (const CaptureWindow& w : windows) {
        if (!w.owner || w.owner->processID != rule.processID) {
            continue;
        }
        // With onlyListed set, a window of the program that is not listed stays in the picture.
        // listTargetWindows applies the same condition, so the two must change together.
        if (rule.onlyListed && !rule.listed.contains(w.windowID)) {
            continue;
        }
        own.append(w);
    }
    return own;
}

QSize capturePixelSize(const QSizeF& points, double scale)
{
    return QSize(int(std::lround(points.width() * scale)), int(std::lround(points.height() * scale)));
}

std::optional<CaptureDisplay> displayForScreen(const QList<CaptureDisplay>& displays, const ScreenInfo& screen)
{
    const quint32 number = screenNumber(screen);
    for (const CaptureDisplay& d : displays) {
        if (d.displayID == number) {
            return d;
        }
    }
    return std::nullopt;
}

namespace {

// What the capture service is asked for a picture of a screen's display.
struct PictureRequest {
    QList<quint32> excluded;
    QRectF source; // points, relative to the display
    QSize output;
};

PictureRequest pictureRequest(const ScreenInfo& screen, const QList<CaptureWindow>& exclude,
                              const std::optional<QRectF>& rect)
{
    PictureRequest request;
    request.excluded.reserve(exclude.size());
    for (const CaptureWindow& w : exclude) {
        request.excluded.append(w.windowID);
    }
    // The source is relative to the display, so a whole display starts at 0,0 wherever the screen
    // sits in the layout. A 1440 x 900 screen at scale 2 asks for 2880 x 1800 pixels.
    request.source = rect ? *rect : QRectF(QPointF(0, 0), screen.frame.size());
    request.output = capturePixelSize(request.source.size(), screen.backingScaleFactor);
    return request;
}

} // namespace

QImage captureDisplayImage(platform::ScreenCapture& capture, const CaptureDisplay& display, const ScreenInfo& screen,
                           const QList<CaptureWindow>& exclude, const std::optional<QRectF>& rect)
{
    const PictureRequest request = pictureRequest(screen, exclude, rect);
    return capture.screenshot(display, request.excluded, request.source, request.output);
}

// Fresh content for one picture. The windows are listed only where the backend can leave some out
// of it: on X11 it cannot, and the list costs a dozen round trips per window on every capture.
namespace {

platform::ShareableContent contentForPicture(platform::ScreenCapture& capture)
{
    if (capture.capabilities().excludesWindows) {
        return capture.shareableContent();
    }
    // The empty window list makes ownWindowsToExclude return nothing, so callers need no separate
    // path for such a backend.
    return platform::ShareableContent{capture.displays(), {}};
}

} // namespace

QImage captureScreenImage(platform::ScreenCapture& capture, const ScreenInfo& screen, const std::optional<QRectF>& rect,
                          const OwnWindowRule& rule)
{
    const platform::ShareableContent content = contentForPicture(capture);
    const auto display = displayForScreen(content.displays, screen);
    if (!display) {
        throw noDisplayError();
    }
    return captureDisplayImage(capture, *display, screen, ownWindowsToExclude(content.windows, rule), rect);
}

std::unique_ptr<platform::ScreenFrame> captureScreenFrame(platform::ScreenCapture& capture, const ScreenInfo& screen,
                                                          const OwnWindowRule& rule, bool composited)
{
    std::unique_ptr<platform::ScreenFrame> frame;
    if (capture.capabilities().excludesWindows || composited) {
        const platform::ShareableContent content = contentForPicture(capture);
        if (const auto display = displayForScreen(content.displays, screen)) {
            const PictureRequest request =
                pictureRequest(screen, ownWindowsToExclude(content.windows, rule), std::nullopt);
            frame = capture.screenshotFrame(*display, request.excluded, request.source, request.output);
        }
    } else {
        // This branch runs only when the backend cannot leave windows out, hence the empty
        // exclusion list.
        const PictureRequest request = pictureRequest(screen, {}, std::nullopt);
        frame = capture.displayFrame(screenNumber(screen), request.excluded, request.source, request.output);
    }
    // Covers both branches: no display matched, or the service returned no frame.
    if (!frame) {
        throw noDisplayError();
    }
    return frame;
}

QImage captureScreenRegion(platform::ScreenCapture& capture, const CaptureDisplay& fallback, const ScreenInfo& screen,
                           const std::optional<QRectF>& rect, const OwnWindowRule& rule)
{
    const platform::ShareableContent content = contentForPicture(capture);
    // The fallback replaces only the display; source size and scale still come from the screen.
    const CaptureDisplay display = displayForScreen(content.displays, screen).value_or(fallback);
    return captureDisplayImage(capture, display, screen, ownWindowsToExclude(content.windows, rule), rect);
}

QList<CapturedScreen> loadCapturePictures(platform::ScreenCapture& capture, const ScreenLayout& layout,
                                          const OwnWindowRule& rule)
{
    // Read once for all screens, so every picture is matched and filtered against the same lists.
    const platform::ShareableContent content = contentForPicture(capture);
    const QList<CaptureWindow> excluded = ownWindowsToExclude(content.windows, rule);
    QList<CapturedScreen> result;
    for (const platform::ScreenRef& screen : layout.screens) {
        // A screen without a display is skipped, so positions in the result may differ from those
        // in layout.screens.
        if (auto display = displayForScreen(content.displays, *screen)) {
            CapturedScreen entry;
            entry.screen = screen;
            entry.display = *display;
            entry.image = captureDisplayImage(capture, *display, *screen, excluded, std::nullopt);
            result.append(entry);
        }
    }
    if (result.isEmpty()) {
        throw noDisplayError();
    }
    return result;
}

QList<QList<TargetWindow>> listTargetWindows(platform::ScreenCapture& capture, const ScreenLayout& layout,
                                             const OwnWindowRule& rule, const QList<CapturedScreen>& entries,
                                             const std::stop_token& stop)
{
    const platform::ShareableContent content = capture.shareableContentUntil(stop);
    if (stop.stop_requested()) {
        return {};
    }
    // Keeps the order of the entries, because loadCaptureTargets pairs the returned lists with
    // them by index.
    QList<Placed> placed;
    for (const CapturedScreen& entry : entries) {
        placed.append(Placed{entry.display, entry.screen});
    }

    struct Candidate {
        CaptureWindow window;
        QRectF frame; // global top-left points
        qsizetype position;
    };
    QList<Candidate> candidates;
    QHash<quint32, qsizetype> positions;
    const QList<quint32> order = capture.windowOrder();
    if (stop.stop_requested()) {
        return {};
    }
    for (qsizetype i = 0; i < order.size(); ++i) {
        // The first occurrence counts: an order of 3, 7, 3 puts window 3 at 0 and window 7 at 1.
        if (!positions.contains(order[i])) {
            positions.insert(order[i], i);
        }
    }
    for (const CaptureWindow& w : content.windows) {
        if (!w.onScreen || w.layer != 0) {
            continue;
        }
        const bool own = w.owner && w.owner->processID == rule.processID;
        // A window left out of the picture must not be offered for picking either.
        if (own && !(rule.onlyListed && !rule.listed.contains(w.windowID))) {
            continue;
        }
        const auto position = positions.constFind(w.windowID);
        // Without a place in the stacking order a window cannot be sorted, so it is not offered.
        if (position == positions.cend()) {
            continue;
        }
        const QRectF frame = windowFrameInPoints(w.pixelFrame, placed, layout.primaryHeight);
        if (frame.width() < kMinimumWindowSide || frame.height() < kMinimumWindowSide) {
            continue;
        }
        candidates.append(Candidate{w, frame, *position});
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.position < b.position; });

    QList<QList<TargetWindow>> result;
    // Each display is checked against all candidates, so a window spanning two displays can appear
    // in both lists.
    for (const Placed& p : placed) {
        QList<TargetWindow> windows;
        const QRectF area = topDownFrame(*p.screen, layout.primaryHeight);
        for (const Candidate& c : std::as_const(candidates)) {
            const QRectF overlap = c.frame.intersected(area);
            // A sliver is not enough: on a display 1440 points wide, a window starting at x 1420
            // overlaps by 20 and is left off that display.
            if (overlap.isEmpty() || overlap.width() < kMinimumOverlap || overlap.height() < kMinimumOverlap) {
                continue;
            }
            TargetWindow target;
            target.windowID = c.window.windowID;
            target.appName = c.window.owner ? c.window.owner->applicationName.trimmed() : QString();
            target.title = c.window.title.value_or(QString()).trimmed();
            // The frame is moved but not clipped, so it can start outside the display: a window at
            // x 1400 gets x -40 on a display that starts at 1440.
            target.frame = QRectF(c.frame.topLeft() - area.topLeft(), c.frame.size());
            target.window = c.window;
            windows.append(target);
        }
        result.append(windows);
    }
    return result;
}

QList<CapturedScreen> loadCaptureTargets(platform::ScreenCapture& capture, const ScreenLayout& layout,
                                         bool includeWindows, const OwnWindowRule& rule)
{
    QList<CapturedScreen> entries = loadCapturePictures(capture, layout, rule);
    if (includeWindows) {
        // No stop token is passed, so the listing runs to its end and gives one list per entry. It
        // comes after the pictures, so a window may have moved since its display was frozen.
        const QList<QList<TargetWindow>> windows = listTargetWindows(capture, layout, rule, entries);
        for (qsizetype i = 0; i < entries.size(); ++i) {
            entries[i].windows = windows.value(i);
        }
    }
    return entries;
}

} // namespace vq::capture
