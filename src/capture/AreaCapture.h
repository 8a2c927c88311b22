#pragma once

#include "capture/CapturedScreen.h"
#include "capture/window/WindowCapture.h"
#include "foundation/CaptureMode.h"

#include <QImage>
#include <QMetaMethod>
#include <QObject>
#include <QRectF>

#include <functional>
#include <memory>
#include <optional>

namespace vq::capture {

class CaptureController;
class SelectionOverlays;

// The selection overlay's side of a capture: it covers the frozen displays with the overlays
// and turns their results into captures. An area is cropped from the frozen picture at the
// display's pixel-per-point ratio and delivered; a picked window is captured on its own. Long shots,
// recordings and ruler measurements leave as signals to the flows that own them.
class AreaCapture : public QObject {
    Q_OBJECT
public:
    explicit AreaCapture(CaptureController& controller, QObject* parent = nullptr);
    ~AreaCapture() override;

    // What the capture host forwards: open the overlays over the frozen displays, close them.
    bool presentSelectionOverlay(const QList<CapturedScreen>& entries, foundation::CaptureMode mode);
    void presentOverlayWindows(const QList<QList<TargetWindow>>& windows);
    bool closeOverlays();
    bool overlaysOpen() const;
    SelectionOverlays& overlays() { return *m_overlays; }

    void finishRegionSelection(std::optional<QRectF> rect, const CapturedScreen& entry, bool isLongShot);
    // A picked window is captured on its own (styled, with a shadow unless withShadow is false).
    void finishWindowSelection(const TargetWindow& window, const CapturedScreen& entry, bool withShadow = true);
    // A window picked for a long shot: its visible part seeds the scrolling capture, or is
    // delivered as one styled frame when it is too small to scroll (or nothing takes it).
    void finishWindowLongShot(const TargetWindow& window, const CapturedScreen& entry, bool withShadow);
    // Reads a window's own pixels (set by the shell when the desktop can); unset: cut from the picture.
    void setWindowPixelsReader(WindowPixelsReader reader) { m_readWindowPixels = std::move(reader); }

    // The pixels of rect (top-down points) in a display picture of screenSize points: the
    // integral rect of rect scaled by picture size / screen size. Null when nothing is left.
    static QImage cropAtScale(const QImage& image, QSizeF screenSize, const QRectF& rect);
    // rect (top-down points on a display whose y-up global frame is screenFrame) in y-up global points.
    static QRectF globalAnchor(const QRectF& screenFrame, const QRectF& rect);

Q_SIGNALS:
    // A long-shot region large enough to scroll (rect in the overlay's top-down points, the
    // cropped first frame; for a picked window, whether its long image is styled with a shadow).
    // Unheard: the first frame is delivered as it is.
    void scrollCaptureRequested(const CapturedScreen& entry, const QRectF& rect, const QImage& firstFrame,
                                std::optional<bool> windowShadow);
    // A recording region or window frame chosen (top-down points on that screen). Unheard: the
    // operation ends.
    void recordRegionChosen(const platform::ScreenRef& screen, const QRectF& rect);
    // A ruler measurement (pixels) to copy and announce.
    void rulerMeasured(const platform::ScreenRef& screen, double width, double height, double distance, double scale);

private:
    template <class Signal>
    bool hears(Signal signal) const
    {
        return isSignalConnected(QMetaMethod::fromSignal(signal));
    }
    void selectRegion(int entry, std::optional<QRectF> rect);
    void selectWindow(int entry, const TargetWindow& window, bool withShadow);
    void finishMeasurement(int entry, double width, double height, double distance, double scale);
    void deliver(const QImage& image, const QString& caption, std::optional<QString> toast = std::nullopt);

    CaptureController& m_controller;
    std::unique_ptr<SelectionOverlays> m_overlays;
    QList<CapturedScreen> m_entries;
    foundation::CaptureMode m_mode = foundation::CaptureMode::region;
    WindowPixelsReader m_readWindowPixels;
};

} // namespace vq::capture
