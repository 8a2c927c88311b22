// The island inside the shell: its controller, and what each of its controls does.
#include "app/IslandWiring.h"

#include "app/AppLog.h"
#include "app/CaptureEntry.h"
#include "app/ColorSampling.h"
#include "app/IslandActions.h"
#include "app/InspectorCopy.h"
#include "app/PirkApp.h"
#include "app/RecordingControls.h"
#include "app/ScrollingControls.h"
#include "app/ShellPeers.h"
#include "app/ShellSettings.h"
#include "capture/timed/TimedCapture.h"
#include "foundation/Weakly.h"
#include "island/IslandController.h"

namespace vq {

namespace {

// The shelf's reveal yields to an inspector within this margin of the island (points).
constexpr double kRevealMarginX = 18;
constexpr double kRevealMarginY = 12;

} // namespace

IslandWiring::IslandWiring(PirkApp& app)
    : m_controller(std::make_unique<island::IslandController>())
    , m_actions(std::make_unique<IslandActions>(app, *m_controller))
{
    wire(app);
}

IslandWiring::~IslandWiring() = default;

void IslandWiring::wire(PirkApp& app)
{
    auto& c = m_controller->callbacks();
    island::IslandController* controller = m_controller.get();

    // Recording set-up and recording.
    c.onRecordingModeChanged = weakly(app, [](PirkApp& a, bool full) { a.recording().changeMode(full); });
    c.onRecordingCycleQuality = weakly(app, [](PirkApp& a) { a.recording().cycleQuality(); });
    c.onRecordingToggleSystemAudio = weakly(app, [](PirkApp& a) { a.recording().toggleSystemAudio(); });
    c.onRecordingToggleMicrophone = weakly(app, [](PirkApp& a) { a.recording().toggleMicrophone(); });
    c.onRecordingToggleCursor = weakly(app, [](PirkApp& a) { a.recording().toggleCursor(); });
    m_controller->setAudioLevelProvider(weaklyOr(app, std::pair(0.0, 0.0), [](PirkApp& a) { return a.recording().audioLevels(); }));
    c.onStartRecording = weakly(app, [](PirkApp& a) { a.recording().begin(); });
    c.onCancelRecordingSetup = weakly(app, [](PirkApp& a) { a.recording().cancelSetup(); });
    c.onToggleRecordingPause = weakly(app, [](PirkApp& a) { a.recording().togglePause(); });
    c.onStopRecording = weakly(app, [](PirkApp& a) { a.recording().stop(); });
    c.onCancelRecording = weakly(app, [](PirkApp& a) { a.recording().discard(); });

    // Timed capture.
    c.onTimedModeChanged = weakly(app, [](PirkApp& a, bool full) {
        if (TimedCapture* t = a.captures().timedCapture()) {
            t->setTimedStagingMode(full ? TimedCaptureMode::full : TimedCaptureMode::region);
        }
    });
    c.onTimedSecondsChanged = weakly(app, [](PirkApp& a, int seconds) {
        if (TimedCapture* t = a.captures().timedCapture()) {
            t->setTimedStagingSeconds(seconds);
        }
    });
    c.onTimedStart = weakly(app, [](PirkApp& a) {
        if (TimedCapture* t = a.captures().timedCapture()) {
            t->confirmTimedStaging();
        }
    });
    c.onTimedSetupCancel = weakly(app, [](PirkApp& a) {
        if (TimedCapture* t = a.captures().timedCapture()) {
            t->cancelTimedStaging(true);
        }
    });
    // The timed capture keeps the countdown's state and ignores this without one.
    c.onCountdownCaptureNow = weakly(app, [](PirkApp& a) {
        if (TimedCapture* t = a.captures().timedCapture()) {
            t->captureNow();
        }
    });
    c.onCancelCountdown = weakly(app, [](PirkApp& a) {
        if (TimedCapture* t = a.captures().timedCapture()) {
            t->cancelCountdown(true);
        }
    });

    // Scrolling capture: the capture listens to these requests.
    c.onStopScrolling = weakly(app, [](PirkApp& a) { a.scrolling().requestStop(); });
    c.onCancelScrolling = weakly(app, [](PirkApp& a) { a.scrolling().requestCancel(); });
    c.onScrollTogglePause = weakly(app, [](PirkApp& a) { a.scrolling().requestPauseToggle(); });
    c.onScrollSpeedChanged =
        weakly(app, [](PirkApp& a, island::ScrollAutoSpeed speed) { a.scrolling().setSpeed(speed); });

    // After a capture, and the empty shelf.
    IslandActions* actions = m_actions.get();
    c.onCapturedAction = [actions](const QUuid& id, island::IslandCapturedAction action, const QRectF& button) {
        actions->perform(id, static_cast<IslandActions::Action>(action), button);
    };
    m_controller->setOnCapturedActionsDismissed([actions] { actions->forgetCapture(); });
    c.onEmptyShelfCapture = weakly(app, [controller](PirkApp& a) {
        controller->clearEmptyShelf(false);
        a.captures().startCapture(CaptureEntry::CaptureMode::area);
    });
    c.onEmptyShelfLongShot = weakly(app, [controller](PirkApp& a) {
        controller->clearEmptyShelf(false);
        a.captures().startCapture(CaptureEntry::CaptureMode::scrolling);
    });
    c.onEmptyShelfPaste = [actions] { actions->emptyShelfPaste(); };
    c.onEmptyShelfUndo = [actions] { actions->emptyShelfUndo(); };

    // Colours and measurements.
    c.onCycleColorFormat = weakly(app, [](PirkApp& a) { a.colors().cycleFormat(); });
    c.onInspectorSelectColor = [controller](int index) { controller->selectInspectorColor(index); };
    c.onInspectorCopy = [controller](island::IslandInspectorCopyTarget target) { copyInspectorValue(*controller, target); };
    c.onInspectorPickColor = weakly(app, [](PirkApp& a) { a.captures().beginColorPicking(); });
    c.onInspectorRemeasure = weakly(app, [](PirkApp& a) { a.captures().startCapture(CaptureEntry::CaptureMode::ruler); });
    c.onInspectorClearColor = [controller] { controller->clearInspectorColor(); };
    c.onInspectorClearMeasurement = [controller] { controller->clearInspectorMeasurement(); };
}

void IslandWiring::showToast(const QString& text, const QString& symbol, const platform::ScreenRef& screen)
{
    m_controller->showToast(text, symbol, screen);
}

void IslandWiring::showShelfPauseToast(bool silenced, const QString& text, const platform::ScreenRef& screen)
{
    m_controller->showShelfPauseToast(silenced, text, screen);
}

void IslandWiring::showCapturedActions(const QUuid& id, const QImage& thumbnail, const QString& title,
                                       const platform::ScreenRef& screen)
{
    m_actions->rememberCapture(id, screen);
    m_controller->showCapturedActions(id, thumbnail, title, screen);
}

void IslandWiring::setHiddenForCapture(bool hidden)
{
    m_controller->setHiddenForCapture(hidden);
}

void IslandWiring::setScrolling(int frames, int height, const QImage& image, bool paused,
                                island::ScrollAutoSpeed speed, const platform::ScreenRef& screen)
{
    m_controller->setScrolling(frames, height, image, paused, speed, screen);
}

void IslandWiring::clearScrolling()
{
    m_controller->clearScrolling();
}

std::optional<QRectF> IslandWiring::visibleFrame() const
{
    if (!m_controller->panelVisible()) {
        return std::nullopt;
    }
    return m_controller->panelFrame();
}

void IslandWiring::setBeckon(bool active, const platform::ScreenRef& screen)
{
    m_controller->setBeckon(active, screen);
}

void IslandWiring::setDark(bool dark)
{
    m_controller->setDarkAppearance(dark);
}

void IslandWiring::showCopiedColorToast(const island::SampleColor& color, island::ColorCopyFormat format,
                                        const platform::ScreenRef& screen)
{
    m_controller->showCopiedColorToast(color, format, screen);
}

void IslandWiring::showInspectorColor(const island::SampleColor& color, const platform::ScreenRef& screen)
{
    m_controller->showInspectorColor(color, island::ColorCopyFormat::hex, screen);
}

void IslandWiring::showInspectorMeasurement(std::optional<island::IslandInspectorCopyTarget> copied,
                                            const platform::ScreenRef& screen, double width, double height,
                                            double distance, double scale)
{
    m_controller->showInspectorMeasurement(copied, screen, width, height, distance, scale);
}

void IslandWiring::clearEmptyShelf(bool animated)
{
    m_controller->clearEmptyShelf(animated);
}

void IslandWiring::setShelfExpanded(bool expanded)
{
    m_controller->setShelfExpanded(expanded);
}

bool IslandWiring::coversTopReveal(const QPointF& location) const
{
    const bool visible = m_controller->panelVisible();
    // Anything but the inspector covers the top edge while shown.
    if (visible && !m_controller->isShowingInspector()) {
        return true;
    }
    const auto& inspector = m_controller->inspectorState();
    if (!inspector || inspector->state.isEmpty() || !visible) {
        return false;
    }
    // The inspector stays up for a while: only the pointer near it holds the shelf back.
    return m_controller->panelFrame()
        .adjusted(-kRevealMarginX, -kRevealMarginY, kRevealMarginX, kRevealMarginY)
        .contains(location);
}

void IslandWiring::setRecordingSetup(const std::optional<island::RecordingSetupState>& state,
                                     const platform::ScreenRef& screen, bool animated)
{
    if (state) {
        m_controller->setRecordingSetup(island::IslandSlot<island::RecordingSetupState>{*state, screen});
    } else {
        m_controller->setRecordingSetup(std::nullopt);
    }
    m_controller->refresh(animated);
}

void IslandWiring::setRecording(const std::optional<island::RecordingState>& state, const platform::ScreenRef& screen,
                                bool animated)
{
    if (state) {
        m_controller->setRecording(island::IslandSlot<island::RecordingState>{*state, screen});
    } else {
        m_controller->setRecording(std::nullopt);
    }
    m_controller->refresh(animated);
}

void IslandWiring::setTimedSetup(const std::optional<TimedSetupInfo>& setup, bool animated)
{
    if (setup) {
        m_controller->setTimedSetup(island::IslandSlot<island::TimedSetupState>{
            {setup->seconds, quint8(setup->mode == TimedCaptureMode::full ? 1 : 0)}, setup->screen});
    } else {
        m_controller->setTimedSetup(std::nullopt);
    }
    m_controller->refresh(animated);
    m_controller->raisePanel();
}

void IslandWiring::setCountdown(const std::optional<TimedCountdownInfo>& countdown, bool animated)
{
    if (countdown) {
        island::CountdownState state;
        state.remaining = countdown->secondsLeft;
        state.total = countdown->totalSeconds;
        state.progress = countdown->fractionLeft;
        state.actionText = countdown->label;
        m_controller->setCountdown(island::IslandSlot<island::CountdownState>{state, countdown->screen});
    } else {
        m_controller->setCountdown(std::nullopt);
    }
    m_controller->refresh(animated);
    m_controller->raisePanel();
}

bool IslandWiring::hasTimedSetup() const
{
    return m_controller->slots().timedSetup().has_value();
}

bool IslandWiring::hasCountdown() const
{
    return m_controller->slots().countdown().has_value();
}

void IslandWiring::dismissCapturedActions()
{
    m_controller->dismissCapturedActions(false);
}

} // namespace vq
