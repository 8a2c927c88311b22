#pragma once

#include "capture/CaptureHost.h"
#include "capture/DeliveryTargets.h"

#include <QObject>

#include <memory>

namespace vq {

class AreaCapture;
class CaptureController;
class CaptureShelf;
class PirkApp;
class ScreenColorPicker;
class TimedCapture;
class TimedCaptureWiring;

// The capture operation plugged into the shell: the shell's side of it (CaptureHost), the capture
// toast, the island and the shelf as delivery targets. Main thread.
class CaptureWiring final : public QObject, public CaptureHost {
    Q_OBJECT
public:
    // shelf: null when the program runs without a shelf.
    CaptureWiring(PirkApp& app, CaptureShelf* shelf);
    ~CaptureWiring() override;

    CaptureController& controller() { return *m_controller; }
    ScreenColorPicker& colorPicker() { return *m_colorPicker; }
    TimedCapture& timed();
    // A selection overlay that is open comes forward (a second start shows it, not the menu).
    bool bringOverlaysForward();
    // Gives back what the captures keep to be quick: the controller's pictures and panels, and
    // the selection overlays' spare windows.
    void releaseKeptMemory();

    // CaptureHost.
    void cancelPendingMenuPresentation() override;
    void dismissPopup() override;
    void showFailureAlert(const QString& message) override;
    bool presentSelectionOverlay(const QList<CapturedScreen>& entries, CaptureMode mode) override;
    bool closeOverlays() override;
    bool editorWindowVisible() const override;
    void orderOutEditorAndComparison() override;
    QSet<quint32> ownWindowNumbers() const override;
    bool cancelTimedStaging() override;
    bool cancelCountdown() override;
    bool isColorPicking() const override;
    bool cancelColorPicking() override;
    bool requestScrollCancel() override;

private:
    class Toast;
    class Island;

    PirkApp& m_app;
    std::unique_ptr<Toast> m_toast;
    std::unique_ptr<Island> m_island;
    std::unique_ptr<CaptureController> m_controller;
    // The selection overlays of area, window and long-shot captures, over the same controller.
    std::unique_ptr<AreaCapture> m_area;
    std::unique_ptr<TimedCaptureWiring> m_timed;
    std::unique_ptr<ScreenColorPicker> m_colorPicker;

    void copyRulerMeasurement(const platform::ScreenRef& screen, double width, double height, double distance,
                              double scale);
};

} // namespace vq
