#pragma once

#include "island/IslandButtons.h"
#include "island/IslandGeometry.h"
#include "island/IslandSlot.h"
#include "island/IslandSizes.h"
#include "island/IslandSlots.h"
#include "island/IslandState.h"
#include "island/IslandTextMeasurer.h"
#include "island/IslandThumbnail.h"
#include "island/IslandView.h"
#include "platform/ClockTask.h"
#include "platform/HotKeys.h"
#include "platform/ScreenInfo.h"

#include <QObject>
#include <QRectF>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace vq::island {

class IslandDismissal;
class IslandHover;
class IslandInspectorFeed;
class IslandPanel;
class IslandPulse;
class IslandView;

// Owns the island and turns what the application feeds it into what shows: the most urgent
// filled slot (IslandSlots) at its size, placed by IslandFrames and shown by the window
// (IslandPanel); hover and pinning with their desktop monitors go to IslandHover, the running
// animation to IslandPulse, the inspector's readings to IslandInspectorFeed and what times out
// to IslandDismissal. What the user asks of the island's controls goes out as signals. Main
// thread.
class IslandController : public QObject {
    Q_OBJECT
public:
    explicit IslandController(const IslandTextMeasurer& measurer = defaultIslandTextMeasurer(),
                              QObject* parent = nullptr);
    ~IslandController() override;

    // Slots filled by the application, which then calls refresh().
    void setRecordingSetup(IslandSlots::Slot<RecordingSetupState> slot) { m_slots.setRecordingSetup(std::move(slot)); }
    void setRecording(IslandSlots::Slot<RecordingState> slot) { m_slots.setRecording(std::move(slot)); }
    void setTimedSetup(IslandSlots::Slot<TimedSetupState> slot) { m_slots.setTimedSetup(std::move(slot)); }
    void setCountdown(IslandSlots::Slot<CountdownState> slot) { m_slots.setCountdown(std::move(slot)); }
    void setCapturedActions(IslandSlots::Slot<CapturedActionsState> slot)
    {
        m_slots.setCapturedActions(std::move(slot));
    }
    void setEmptyShelf(IslandSlots::Slot<EmptyShelfState> slot) { m_slots.setEmptyShelf(std::move(slot)); }
    // Every slot, as it stands.
    const IslandSlots& slots() const { return m_slots; }
    const IslandSlots::Slot<ScrollingState>& scrollingState() const { return m_slots.scrolling(); }
    const IslandSlots::Slot<ToastState>& toastState() const { return m_slots.toast(); }
    const IslandSlots::Slot<IslandInspectorData>& inspectorState() const { return m_slots.inspector(); }
    bool beckonOn() const { return m_slots.beckonOn(); }
    bool shelfExpanded() const { return m_slots.shelfExpanded(); }

    void setAudioLevelProvider(std::function<std::pair<double, double>()> provider);
    // While a popover of the application hangs from the captured actions, they stay.
    void setHoldDismissForExternalPopover(bool hold);

    bool darkAppearance() const;
    void setDarkAppearance(bool dark);

    std::optional<std::pair<IslandState, platform::ScreenRef>> resolveTarget() const { return m_slots.resolve(); }
    bool isShowingInspector() const;
    bool isExpandable() const;
    void refresh(bool animated);
    // Puts the shown panel back above the lower windows shown after it (the timed capture's
    // staging window and countdown panels), as its level asks.
    void raisePanel();
    static QRectF islandFrame(const IslandGeometry& geometry, double width, double height);
    QSizeF preferredSize(const IslandGeometry& geometry, const IslandState& state, bool expanded,
                         bool confirmingDiscard) const;
    std::optional<QRectF> lastTargetFrame() const { return m_lastTargetFrame; }
    // Where each control stands once the panel has reached its last target frame (centres in Qt's
    // global space), laid out at that frame's size rather than the size it has on its way there.
    QList<std::pair<IslandButtonID, QPointF>> settledButtonCentres() const;

    // Feeding operations.
    void setBeckon(bool on, const platform::ScreenRef& screen = nullptr);
    void setScrolling(int frames, int height, const QImage& image, bool paused, ScrollAutoSpeed speed,
                      const platform::ScreenRef& screen = nullptr);
    void clearScrolling();
    // The panel after a quiet (timed) capture: its thumbnail and title and the actions on it, in
    // place of any toast or empty-shelf offer; it goes after 4.6 s unless the pointer is on it.
    void showCapturedActions(const QUuid& captureID, const QImage& thumbnail, const QString& title,
                             const platform::ScreenRef& screen);
    void dismissCapturedActions(bool animated);
    void clearEmptyShelf(bool animated);
    void showToast(const QString& title, const QString& symbol, const platform::ScreenRef& screen = nullptr);
    void showShelfPauseToast(bool paused, const QString& message, const platform::ScreenRef& screen = nullptr);
    void showCopiedColorToast(const inspection::SampleColor& color, inspection::ColorCopyFormat format,
                              const platform::ScreenRef& screen = nullptr);
    void showInspectorColor(const inspection::SampleColor& color, std::optional<inspection::ColorCopyFormat> format,
                            const platform::ScreenRef& screen = nullptr);
    void showInspectorMeasurement(std::optional<IslandInspectorCopyTarget> copied, const platform::ScreenRef& screen,
                                  double widthPx, double heightPx, double diagonalPx, double scale);
    void setInspectorCopied(std::optional<IslandInspectorCopyTarget> target);
    void selectInspectorColor(int index);
    void clearInspectorColor();
    void clearInspectorMeasurement();
    void setShelfExpanded(bool expanded);
    // Keeps the panel off the screen while a picture is taken; its state goes on changing and
    // shows again when released.
    void setHiddenForCapture(bool hidden);
    bool hiddenForCapture() const;
    void setHiddenForRecording(bool hidden);
    bool hiddenForRecording() const;
    // Schedules the captured actions' dismissal (the application uses 4.6 after filling the slot
    // and 0.9 after a share picker closed).
    void scheduleCapturedActionsDismiss(double delay);

    // Pointer and taps, reported by the view.
    void pointerActivity(bool inside);
    void tapCompactBody();
    bool pointerInsideIsland(double margin, double topAllowance) const;
    // A key seen while the expansion is pinned (from the monitors).
    void pinnedKeyPressed(int qtKey);

    // What tests and the shell read.
    IslandView* view() const;
    QWidget* panel() const;
    bool panelVisible() const;
    QRectF panelFrame() const; // global y-up
    double panelAlpha() const;
    bool panelIgnoresMouse() const;
    bool hoverExpanded() const;
    bool tapPinnedExpanded() const;
    bool isPointerHovering() const;
    bool pulseRunning() const;
    quint64 animationGeneration() const { return m_animationGeneration; }
    bool escapeGrabbed() const;
    // Seams for tests: whether a mouse button is held, and the connection Esc is grabbed on.
    void setMouseButtonsProbe(std::function<bool()> probe);
    void setEscapeGrabFactory(std::function<std::shared_ptr<platform::HotKeys>()> factory);

Q_SIGNALS:
    // The island's controls, each as the user asked.
    // Recording set-up and recording.
    void recordingModeChosen(bool fullScreen);
    void recordingQualityCycled();
    void recordingSystemAudioToggled();
    void recordingMicrophoneToggled();
    void recordingCursorToggled();
    void recordingStartRequested();
    void recordingSetupCancelled();
    void recordingPauseToggled();
    void recordingStopRequested();
    // The discard, confirmed when the recording had run for a while.
    void recordingDiscardRequested();
    // Timed capture and its countdown.
    void timedModeChosen(bool fullScreen);
    void timedSecondsChosen(int seconds);
    void timedStartRequested();
    void timedSetupCancelled();
    void countdownCaptureNowRequested();
    void countdownCancelled();
    // Scrolling capture.
    void scrollingStopRequested();
    void scrollingCancelled();
    void scrollingPauseToggled();
    void scrollSpeedChosen(vq::island::ScrollAutoSpeed speed);
    // After a capture (buttonRect: the pressed button's frame in the view), and the empty shelf.
    void capturedActionChosen(const QUuid& captureID, vq::island::IslandCapturedAction action,
                              const QRectF& buttonRect);
    void emptyShelfCaptureRequested();
    void emptyShelfLongShotRequested();
    void emptyShelfPasteRequested();
    void emptyShelfUndoRequested();
    // Colours and measurements.
    void colorFormatCycled();
    void inspectorColorChosen(int index);
    void inspectorCopyRequested(vq::island::IslandInspectorCopyTarget target);
    void inspectorPickColorRequested();
    void inspectorRemeasureRequested();
    void inspectorClearColorRequested();
    void inspectorClearMeasurementRequested();
    // A shown captured-actions state was cleared, whatever cleared it.
    void capturedActionsDismissed();

private:
    void controlActivated(const IslandButtonID& id, const QRectF& rect);
    platform::ScreenRef screenUnderMouse() const;
    void finishCollapse(quint64 generation);
    void hideNow();
    void placeToast(ToastState toast, const platform::ScreenRef& screen);
    // The inspector shows anew in place of a toast or the empty-shelf offer.
    void inspectorChanged(bool wasShowing);
    void inspectorCleared(bool emptied);

    IslandSizes m_sizes;
    IslandSlots m_slots;
    std::unique_ptr<IslandPanel> m_panel;
    std::unique_ptr<IslandPulse> m_pulse;
    std::unique_ptr<IslandHover> m_hover;
    std::unique_ptr<IslandInspectorFeed> m_inspector;
    std::unique_ptr<IslandDismissal> m_dismissal;

    std::optional<QRectF> m_lastTargetFrame;
    QList<std::pair<IslandButtonID, QPointF>> m_announcedButtons; // the controls last logged where they stand
    quint64 m_animationGeneration = 0;
};

} // namespace vq::island
