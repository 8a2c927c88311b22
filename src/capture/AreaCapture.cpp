/*
 * Turns what the user picks on the selection overlays into a delivered picture, a region for a
 * recorder, a ruler reading or the start of a scrolling capture. presentSelectionOverlay() stores
 * the screens and the mode; the overlays answer with an index into those screens, and the mode
 * decides the path. Closing the overlays empties the stored screens, so each path first copies the
 * one it needs. A path with nothing to hand on has to end the controller's operation itself, and
 * window pictures are finished off the main thread and checked against the operation's id before
 * delivery.
 */
#include "capture/AreaCapture.h"

#include "capture/CaptureController.h"
#include "capture/CaptureLog.h"
#include "capture/selection/SelectionOverlays.h"
#include "capture/window/WindowStyling.h"
#include "foundation/BlankPixelImage.h"
#include "foundation/Localized.h"
#include "foundation/PirkError.h"

#include <cmath>

namespace vq::capture {

AreaCapture::AreaCapture(CaptureController& controller, QObject* parent)
    : QObject(parent), m_controller(controller), m_overlays(std::make_unique<SelectionOverlays>())
{
    connect(m_overlays.get(), &SelectionOverlays::selected, this, &AreaCapture::selectRegion);
    connect(m_overlays.get(), &SelectionOverlays::windowSelected, this, &AreaCapture::selectWindow);
    connect(m_overlays.get(), &SelectionOverlays::measurementFinished, this, &AreaCapture::finishMeasurement);
    connect(m_overlays.get(), &SelectionOverlays::shown, this, [this] { m_controller.overlayShown(); });
    m_overlays->prepareWhenIdle();
}

void AreaCapture::selectRegion(int entry, std::optional<QRectF> rect)
{
    // closeOverlays() empties the entries, so an answer that arrives after it is dropped by this
    // test too.
    if (entry < 0 || entry >= m_entries.size()) {
        return;
    }
    // This is a copy because closeOverlays() clears the list; a reference would dangle by the time
    // the signal is sent.
    const CapturedScreen screen = m_entries[entry];
    // A recording without a rectangle is a cancelled one and goes on to finishRegionSelection(),
    // which ends the operation.
    if (m_mode == foundation::CaptureMode::recordRegion && rect) {
        closeOverlays();
        // With a listener the operation stays open for the recorder to carry on; without one it
        // has to be ended here.
        if (hears(&AreaCapture::recordRegionChosen)) {
            Q_EMIT recordRegionChosen(screen.screen, *rect);
        } else {
            qCWarning(lcCapture) << "no recorder to take the region; capture ended";
            m_controller.endCaptureOperation();
        }
        return;
    }
    finishRegionSelection(rect, screen, m_mode == foundation::CaptureMode::longShot);
}

void AreaCapture::selectWindow(int entry, const TargetWindow& window, bool withShadow)
{
    if (entry < 0 || entry >= m_entries.size()) {
        return;
    }
    const CapturedScreen screen = m_entries[entry];
    if (m_mode == foundation::CaptureMode::recordRegion) {
        closeOverlays();
        if (hears(&AreaCapture::recordRegionChosen)) {
            // The recorder gets the window's whole frame, whereas the picture paths work with
            // visibleWindowRect().
            Q_EMIT recordRegionChosen(screen.screen, window.frame);
        } else {
            m_controller.endCaptureOperation();
        }
        return;
    }
    if (m_mode == foundation::CaptureMode::longShot) {
        finishWindowLongShot(window, screen, withShadow);
        return;
    }
    finishWindowSelection(window, screen, withShadow);
}

void AreaCapture::finishMeasurement(int entry, double width, double height, double distance, double scale)
{
    if (entry < 0 || entry >= m_entries.size()) {
        return;
    }
    // The screen is taken out before the overlays close, as the entry is gone afterwards.
    const platform::ScreenRef screen = m_entries[entry].screen;
    closeOverlays();
    m_controller.endCaptureOperation();
    Q_EMIT rulerMeasured(screen, width, height, distance, scale);
}

AreaCapture::~AreaCapture() = default;

bool AreaCapture::presentSelectionOverlay(const QList<CapturedScreen>& entries, foundation::CaptureMode mode)
{
    // The entries and the mode are set before presenting, so an answer sent during present()
    // already finds them. If presenting fails, the entries are dropped again.
    m_entries = entries;
    m_mode = mode;
    if (!m_overlays->present(entries, mode)) {
        m_entries.clear();
        return false;
    }
    return true;
}

void AreaCapture::presentOverlayWindows(const QList<QList<TargetWindow>>& windows)
{
    // The window lists are matched to the screens by position, and surplus ones on either side are
    // ignored. The copy kept in the entry is what finishWindowSelection() later passes on.
    for (qsizetype i = 0; i < m_entries.size() && i < windows.size(); ++i) {
        m_entries[i].windows = windows[i];
    }
    m_overlays->setWindows(windows);
}

bool AreaCapture::closeOverlays()
{
    const bool closed = m_overlays->close();
    // The frozen pictures go with the overlays.
    m_entries.clear();
    return closed;
}

bool AreaCapture::overlaysOpen() const
{
    return m_overlays->isOpen();
}

QImage AreaCapture::cropAtScale(const QImage& image, QSizeF screenSize, const QRectF& rect)
{
    if (image.isNull() || screenSize.isEmpty()) {
        return {};
    }
    // Each axis has its own scale, from points to pixels: a picture 2400 wide of a screen 1920
    // wide gives 1.25.
    const double sx = image.width() / screenSize.width();
    const double sy = image.height() / screenSize.height();
    // An edge on a device pixel comes back from points a hair off it (240.8 × 1.25 is not quite
    // 301): such an edge counts as the pixel edge, not as a pixel more.
    const auto onPixel = [](double v) {
        const double whole = std::round(v);
        return std::abs(v - whole) < 1e-6 ? whole : v;
    };
    // At a scale of 1.25 the points 10.4 to 20.5 become 13 to 25.625, rounded outwards to 13 and
    // 26. QRect counts its last corner in, hence the minus one below: pixels 13 to 25, which is 13
    // wide.
    const double left = onPixel(rect.left() * sx), top = onPixel(rect.top() * sy);
    const double right = onPixel(rect.right() * sx), bottom = onPixel(rect.bottom() * sy);
    // The integral rect: the smallest whole-pixel rect that holds the scaled one.
    const QRect integral(QPoint(int(std::floor(left)), int(std::floor(top))),
                         QPoint(int(std::ceil(right)) - 1, int(std::ceil(bottom)) - 1));
    // A selection that reaches past the picture is cut at its edge; one wholly outside gives a
    // null image, which the callers treat as nothing to deliver.
    const QRect crop = integral.intersected(image.rect());
    if (crop.isEmpty()) {
        return {};
    }
    QImage result = image.copy(crop);
    result.setDevicePixelRatio(1.0);
    return result;
}

QRectF AreaCapture::globalAnchor(const QRectF& screenFrame, const QRectF& rect)
{
    // The y axis is turned over: the selection counts down from the top of its screen, the result
    // counts upwards. On a frame at 0,0 of 1920 by 1080, a selection with top 100 and height 200
    // has its bottom at 300 and gets y = 1080 - 300 = 780.
    return {screenFrame.left() + rect.left(), screenFrame.bottom() - rect.bottom(), rect.width(), rect.height()};
}

void AreaCapture::deliver(const QImage& image, const QString& caption, std::optional<QString> toast)
{
    CaptureDelivery delivery;
    delivery.image = image;
    delivery.caption = caption;
    delivery.toastText = std::move(toast);
    m_controller.deliverCapture(delivery);
}

void AreaCapture::finishRegionSelection(std::optional<QRectF> rect, const CapturedScreen& entry, bool isLongShot)
{
    if (!m_overlays->isOpen()) {
        return; // already cancelled or finished
    }
    const CapturedScreen kept = entry; // closing drops the entries
    closeOverlays();
    if (!rect) {
        qCInfo(lcCapture) << "selection cancelled";
        m_controller.endCaptureOperation();
        return;
    }
    // Without a screen the frame is empty, cropAtScale() returns a null image and the operation
    // ends below.
    const QRectF frame = kept.screen ? kept.screen->frame : QRectF();
    const QImage crop = cropAtScale(kept.image, frame.size(), *rect);
    if (crop.isNull()) {
        qCWarning(lcCapture) << "the selection left no pixels to crop" << *rect;
        m_controller.endCaptureOperation();
        return;
    }
    qCDebug(lcCapture) << "area" << *rect << "of" << frame << "cropped to" << crop.size();
    // The anchor is set before the branches, so both the plain picture and the scrolling capture
    // find it in place.
    m_controller.setLastAnchor(globalAnchor(frame, *rect));
    if (!isLongShot) {
        deliver(crop, foundation::localized(QStringLiteral("框选截图 {0} × {1}"), {crop.width(), crop.height()}));
        return;
    }
    // Scrolling needs at least 80 by 120 points and a listener. A selection of 300 by 100 is
    // therefore delivered as the single picture already cut, with the text as both caption and
    // toast.
    if (rect->height() < 120 || rect->width() < 80 || !hears(&AreaCapture::scrollCaptureRequested)) {
        const QString text = foundation::localized(QStringLiteral("选区过小，已保留这一屏"));
        deliver(crop, text, text);
        return;
    }
    // The last argument is the shadow choice, which exists only for windows; a free region sends
    // none.
    Q_EMIT scrollCaptureRequested(kept, *rect, crop, std::nullopt);
}

void AreaCapture::finishWindowSelection(const TargetWindow& window, const CapturedScreen& entry, bool withShadow)
{
    if (!m_overlays->isOpen()) {
        return;
    }
    const CapturedScreen kept = entry;
    closeOverlays();
    const QRectF frame = kept.screen ? kept.screen->frame : QRectF();
    m_controller.setLastAnchor(globalAnchor(frame, visibleWindowRect(window, kept)));
    // The id is noted before the work starts, because the operation may have ended by the time the
    // result is back.
    const QUuid operation = m_controller.captureOperationID();
    // The worker gets copies of everything it uses, this reader included, so it touches no member
    // from another thread.
    const WindowPixelsReader reader = m_readWindowPixels;
    // Reading, masking and shadowing a large window takes a while: off the main thread.
    m_controller.offMain<QImage>(
        this, [window, kept, withShadow, reader] { return captureWindowImage(window, kept, withShadow, reader); },
        [this, operation](QImage image, std::exception_ptr error) {
            // A late result must not be delivered into a different operation. If the user
            // cancelled while the controller is still busy, the operation has been waiting for
            // this result and is ended here.
            if (!m_controller.operationHolds(operation)) {
                qCInfo(lcCapture) << "window capture of a finished operation dropped";
                if (m_controller.cancelled() && m_controller.busy()) {
                    m_controller.endCaptureOperation();
                }
                return;
            }
            // This comes after the id check, so a failure of an operation that is already over is
            // not reported.
            if (error) {
                m_controller.handleCaptureFailure(error);
                return;
            }
            deliver(image,
                    foundation::localized(QStringLiteral("单窗口截图 {0} × {1}"), {image.width(), image.height()}));
        });
}

void AreaCapture::finishWindowLongShot(const TargetWindow& window, const CapturedScreen& entry, bool withShadow)
{
    if (!m_overlays->isOpen()) {
        return;
    }
    const CapturedScreen kept = entry;
    closeOverlays();
    const QRectF rect = visibleWindowRect(window, kept);
    const QRectF frame = kept.screen ? kept.screen->frame : QRectF();
    // Sizes are in points. A visible part of 3 by 500 ends the operation without a picture, 60 by
    // 500 gives a single styled picture, and 80 by 120 is just enough to scroll.
    if (rect.isEmpty() || rect.width() < 4 || rect.height() < 4) {
        m_controller.endCaptureOperation();
        return;
    }
    // The first frame is cut from the frozen picture of the screen, on this thread, instead of
    // going through captureWindowImage() as a plain window capture does.
    const QImage crop = cropAtScale(kept.image, frame.size(), rect);
    if (crop.isNull()) {
        m_controller.endCaptureOperation();
        return;
    }
    m_controller.setLastAnchor(globalAnchor(frame, rect));
    if (rect.height() >= 120 && rect.width() >= 80 && hears(&AreaCapture::scrollCaptureRequested)) {
        // The shadow choice travels with the signal and the crop is sent unstyled; styling happens
        // here only when the window is delivered at once.
        Q_EMIT scrollCaptureRequested(kept, rect, crop, withShadow);
        return;
    }
    // Starting from the plain crop means that a styling error still leaves a picture to deliver.
    QImage image = crop;
    try {
        image = stylizeWindowImage(crop, withShadow, true, kept.screen ? kept.screen->backingScaleFactor : 1.0);
    } catch (const std::exception& e) {
        qCWarning(lcCapture) << "styling the window frame failed, delivered as cut:" << e.what();
    }
    const QString text = foundation::localized(QStringLiteral("选区过小，已保留这一屏"));
    deliver(image, text, text);
}

} // namespace vq::capture
