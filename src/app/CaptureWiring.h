#pragma once

#include "capture/CaptureHost.h"
#include "capture/DeliveryTargets.h"

#include <QObject>

#include <memory>

namespace vq::capture {
class AreaCapture;
class CaptureController;
class CaptureShelf;
class ScreenColorPicker;
class TimedCapture;
} // namespace vq::capture

namespace vq::app {

class ColorSampling;
class EditorWiring;
class RecordingControls;
class ScrollingControls;
class ShellPeers;
class StatusMenu;
class TimedCaptureWiring;

// The capture operation plugged into the shell: the shell's side of it (CaptureHost), the capture
// toast, the island and the shelf as delivery targets. Main thread.
class CaptureWiring final : public QObject, public capture::CaptureHost {
    Q_OBJECT
public:
    // shelf: null when the program runs without a shelf.
    CaptureWiring(ShellPeers& peers, StatusMenu& menu, EditorWiring& editors, RecordingControls& recording,
                  ScrollingControls& scrolling, ColorSampling& colors, capture::CaptureShelf* shelf);
    ~CaptureWiring() override;

    capture::CaptureController& controller() { return *m_controller; }
    capture::ScreenColorPicker& colorPicker() { return *m_colorPicker; }
    capture::TimedCapture& timed();
    // A selection overlay that is open comes forward (a second start shows it, not the menu).
    bool bringOverlaysForward();
    // Gives back what the captures keep to be quick: the controller's pictures and panels, and
    // the selection overlays' spare windows.
    void releaseKeptMemory();
    // The displays changed (the shell has seen a real change): a selection or a pick is
    // abandoned, a timed capture follows its display or ends; the island says why.
    void handleDisplayChange();
    // The user switched workspaces: a selection, a pick and a timed capture's staging end, and
    // the island says why.
    void handleSpaceChange();

    // CaptureHost.
    void cancelPendingMenuPresentation() override;
    void dismissPopup() override;
    void showFailureAlert(const QString& message) override;
    bool presentSelectionOverlay(const QList<capture::CapturedScreen>& entries, foundation::CaptureMode mode) override;
    void presentOverlayWindows(const QList<QList<capture::TargetWindow>>& windows) override;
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

    ShellPeers& m_peers;
    StatusMenu& m_menu;
    EditorWiring& m_editors;
    RecordingControls& m_recording;
    ScrollingControls& m_scrolling;
    ColorSampling& m_colors;
    std::unique_ptr<Toast> m_toast;
    std::unique_ptr<Island> m_island;
    std::unique_ptr<capture::CaptureController> m_controller;
    // The selection overlays of area, window and long-shot captures, over the same controller.
    std::unique_ptr<capture::AreaCapture> m_area;
    std::unique_ptr<TimedCaptureWiring> m_timed;
    std::unique_ptr<capture::ScreenColorPicker> m_colorPicker;

    // Ends what a sleep or a lock would leave on screen, without a toast.
    void abandonForSleep();
    // Cancels the capture operation under way unless a recording holds it; true when cancelled.
    bool abandonSelection();
    // An island toast on the screen under the pointer (none when no screen holds the pointer).
    void toastUnderPointer(const QString& text, const QString& symbol);
    void copyRulerMeasurement(const platform::ScreenRef& screen, double width, double height, double distance,
                              double scale);
};

} // namespace vq::app
