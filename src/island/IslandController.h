#pragma once

#include "island/IslandCallbacks.h"
#include "island/IslandGeometry.h"
#include "island/IslandState.h"
#include "island/IslandView.h"
#include "platform/Clock.h"
#include "platform/GlobalInputMonitor.h"
#include "platform/KeyGrab.h"
#include "platform/ScreenInfo.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

namespace vq {
class FloatingWindow;
}

namespace vq::island {

// A slot's payload and the screen it was meant for (null: the screen under the mouse).
template <typename T>
struct IslandSlot {
    T state;
    platform::ScreenRef screen;
};

// The bottom rows of a strip, scaled so its longer side is at most maxSide; never enlarged.
QImage scaledThumbnailImage(const QImage& image, double maxSide);

// Owns the island panel: resolves the most urgent filled slot, sizes, places and animates the
// panel, expands it under the pointer or by a tap, and dismisses what times out. Main thread.
class IslandController : public QObject {
    Q_OBJECT
public:
    explicit IslandController(const IslandTextMeasurer& measurer = defaultIslandTextMeasurer(), QObject* parent = nullptr);
    ~IslandController() override;

    // Slots written by the application, which then calls refresh().
    std::optional<IslandSlot<RecordingSetupState>> recordingSetupState;
    std::optional<IslandSlot<RecordingState>> recordingState;
    std::optional<IslandSlot<TimedSetupState>> timedSetupState;
    std::optional<IslandSlot<CountdownState>> countdownState;
    std::optional<IslandSlot<CapturedActionsState>> capturedActionsState;
    std::optional<IslandSlot<EmptyShelfState>> emptyShelfState;

    // Written by this controller's operations only; readable.
    const std::optional<IslandSlot<ScrollingState>>& scrollingState() const { return m_scrollingState; }
    const std::optional<IslandSlot<ToastState>>& toastState() const { return m_toastState; }
    const std::optional<IslandSlot<IslandInspectorData>>& inspectorState() const { return m_inspectorState; }
    bool beckonOn() const { return m_beckonOn; }
    bool shelfExpanded() const { return m_shelfExpanded; }

    std::function<std::pair<double, double>()> audioLevelProvider;
    bool holdDismissForExternalPopover = false;
    std::function<void()> onCapturedActionsDismissed;
    // The view's callbacks: setting one here is setting the view's.
    IslandCallbacks& callbacks() { return m_view->callbacks; }

    bool darkAppearance() const { return m_view->darkAppearance(); }
    void setDarkAppearance(bool dark) { m_view->setDarkAppearance(dark); }

    std::optional<std::pair<IslandState, platform::ScreenRef>> resolveTarget() const;
    bool isShowingInspector() const;
    void refresh(bool animated);
    static QRectF islandFrame(const IslandGeometry& geometry, double width, double height);
    QSizeF preferredSize(const IslandGeometry& geometry, const IslandState& state, bool expanded, bool confirmingDiscard) const;
    std::optional<QRectF> lastTargetFrame() const { return m_lastTargetFrame; }

    // Feeding operations.
    void setBeckon(bool on, const platform::ScreenRef& screen = nullptr);
    void setScrolling(int frames, int height, const QImage& image, bool paused, ScrollAutoSpeed speed,
                      const platform::ScreenRef& screen = nullptr);
    void clearScrolling();
    void dismissCapturedActions(bool animated);
    void clearEmptyShelf(bool animated);
    void showToast(const QString& title, const QString& symbol, const platform::ScreenRef& screen = nullptr);
    void showShelfPauseToast(bool paused, const QString& message, const platform::ScreenRef& screen = nullptr);
    void showCopiedColorToast(const SampleColor& color, ColorCopyFormat format, const platform::ScreenRef& screen = nullptr);
    void showInspectorColor(const SampleColor& color, std::optional<ColorCopyFormat> format,
                            const platform::ScreenRef& screen = nullptr);
    void showInspectorMeasurement(std::optional<IslandInspectorCopyTarget> copied, const platform::ScreenRef& screen,
                                  double widthPx, double heightPx, double diagonalPx, double scale);
    void scheduleInspectorCopiedReset(std::optional<IslandInspectorCopyTarget> target);
    void setInspectorCopied(std::optional<IslandInspectorCopyTarget> target);
    void redrawInspectorInPlace();
    void selectInspectorColor(int index);
    void clearInspectorColor();
    void clearInspectorMeasurement();
    void setShelfExpanded(bool expanded);
    // Keeps the panel off the screen while a picture is taken; its state goes on changing and
    // shows again when released.
    void setHiddenForCapture(bool hidden);
    bool hiddenForCapture() const { return m_hiddenForCapture; }
    // Schedules the captured actions' dismissal (the application uses 4.6 after filling the slot
    // and 0.9 after a share picker closed).
    void scheduleCapturedActionsDismiss(double delay);
    void armAutoDismiss();

    // Pointer and taps, reported by the view.
    void pointerActivity(bool inside);
    void tapCompactBody();
    bool pointerInsideIsland(double margin, double topAllowance) const;
    void removeTapOutsideMonitors();
    // A click or a key seen while the expansion is pinned (from the monitors).
    void pinnedMousePressed(bool insidePanelWindow);
    void pinnedKeyPressed(int qtKey);

    // What tests and the shell read.
    IslandView* view() const { return m_view; }
    QWidget* panel() const;
    bool panelVisible() const { return m_panelVisible; }
    QRectF panelFrame() const { return m_panelFrame; }  // global y-up
    double panelAlpha() const { return m_panelAlpha; }
    bool panelIgnoresMouse() const { return m_ignoresMouse; }
    bool hoverExpanded() const { return m_hoverExpanded; }
    bool tapPinnedExpanded() const { return m_tapPinnedExpanded; }
    bool isPointerHovering() const { return m_isPointerHovering; }
    bool pulseRunning() const { return m_pulseTimer != 0; }
    quint64 animationGeneration() const { return m_animationGeneration; }
    // Whether a mouse button is held (the desktop's, replaceable in tests).
    std::function<bool()> mouseButtonsPressed;
    // A key grab of its own for Esc while the expansion is pinned, so Esc ends the pin whichever
    // program has the keyboard (the desktop's, replaceable in tests).
    std::function<std::shared_ptr<platform::HotKeys>()> makeEscapeGrab;
    bool escapeGrabbed() const { return m_escapeGrab != nullptr; }

private:
    enum Work { capturedActionsWork, emptyShelfWork, toastWork, hoverIntentWork, inspectorCollapseWork,
                inspectorCopiedResetWork, workCount };
    void scheduleWork(Work field, double delay, std::function<void()> action);
    void cancelWork(Work field);
    bool hasWork(Work field) const { return m_work[field] != 0; }

    platform::Clock& clock() const;
    platform::ScreenRef screenUnderMouse() const;
    bool isExpandable() const;
    void resetHover();
    void updatePulseTimer(const IslandState& state, bool animate);
    void pulseTick(double start);
    void restAnimation();
    void finishCollapse(quint64 generation);
    void hideNow();
    void setPanelFrame(const QRectF& frame, bool display = true);
    void setPanelAlpha(double alpha);
    void setPanelVisible(bool visible);
    void setIgnoresMouse(bool ignores);
    void animatePanel(const QRectF& to, double alpha, double duration, bool easeIn, std::function<void()> completion);
    void stopPanelAnimation();
    void dismissCapturedActionsNow();
    void dismissEmptyShelfNow();
    void dismissToastNow();
    void removeCapturedActionsSilently();
    void expandHover();
    void endHoverExpansion();
    void startHoverMonitor();
    void checkHoverExit();
    void hoverIntentFired();
    void collapseIfStillOutside();
    void endPin();
    void grabEscape();
    void inspectorChanged(bool wasShowing);
    bool anyMouseButton() const;

    IslandSizes m_sizes;
    std::unique_ptr<FloatingWindow> m_panel;
    IslandView* m_view = nullptr;

    std::optional<IslandSlot<ScrollingState>> m_scrollingState;
    std::optional<IslandSlot<ToastState>> m_toastState;
    std::optional<IslandSlot<IslandInspectorData>> m_inspectorState;
    bool m_beckonOn = false;
    platform::ScreenRef m_beckonScreen;
    bool m_shelfExpanded = false;

    platform::Clock::TaskId m_work[workCount] = {};
    platform::Clock::TaskId m_hoverMonitorTimer = 0;
    platform::Clock::TaskId m_pulseTimer = 0;
    platform::Clock::TaskId m_panelAnimation = 0;
    std::unique_ptr<platform::GlobalInputMonitor::Observation> m_tapOutsideGlobalMonitor;
    std::unique_ptr<QObject> m_tapOutsideLocalMonitor;
    std::unique_ptr<platform::KeyGrab> m_escapeGrab;
    std::optional<QRectF> m_lastTargetFrame;
    bool m_hoverExpanded = false;
    bool m_tapPinnedExpanded = false;
    bool m_sawPointerEnterWhileTapPinned = false;
    double m_suppressHoverUntil = 0;
    quint64 m_animationGeneration = 0;
    bool m_isPointerHovering = false;

    bool m_panelVisible = false;
    bool m_hiddenForCapture = false;
    QRectF m_panelFrame{0, 0, 220, 44};
    double m_panelAlpha = 1;
    bool m_ignoresMouse = true;
};

} // namespace vq::island
