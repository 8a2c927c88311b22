// The island inside the shell: its controller, and what each of its controls does.
#include "app/IslandWiring.h"

#include "app/AppLog.h"
#include "app/PirkApp.h"
#include "app/ShellSettings.h"
#include "capture/timed/TimedCapture.h"
#include "foundation/AppFeedback.h"
#include "foundation/StandardDefaults.h"
#include "island/IslandController.h"
#include "platform/Clipboard.h"
#include "platform/Services.h"

#include <QPointer>

#include <algorithm>

namespace vq {

namespace {

// A route that does nothing once the application object is gone.
template <class F>
auto weakly(PirkApp& app, F f)
{
    QPointer<PirkApp> self(&app);
    return [self, f](auto&&... arguments) {
        if (self) {
            f(*self, arguments...);
        }
    };
}

std::function<void()> notBuilt(const char* feature)
{
    return [feature] { qCInfo(lcApp) << "not built yet:" << feature; };
}

// The shelf's reveal yields to an inspector within this margin of the island (points).
constexpr double kRevealMarginX = 18;
constexpr double kRevealMarginY = 12;

} // namespace

IslandWiring::IslandWiring(PirkApp& app) : m_controller(std::make_unique<island::IslandController>())
{
    wire(app);
}

IslandWiring::~IslandWiring() = default;

void IslandWiring::wire(PirkApp& app)
{
    auto& c = m_controller->callbacks();
    island::IslandController* controller = m_controller.get();

    // Recording set-up and recording.
    c.onRecordingModeChanged = [](bool) { qCInfo(lcApp) << "not built yet: recording mode"; };
    c.onRecordingCycleQuality = notBuilt("recording quality from the island");
    c.onRecordingToggleSystemAudio = notBuilt("recording system audio switch");
    c.onRecordingToggleMicrophone = notBuilt("recording microphone switch");
    c.onRecordingToggleCursor = notBuilt("recording cursor switch");
    m_controller->audioLevelProvider = [] { return std::pair(0.0, 0.0); };
    c.onStartRecording = weakly(app, [](PirkApp& a) {
        if (a.recordingSession) {
            a.recordingSession->begin();
        }
    });
    c.onCancelRecordingSetup = notBuilt("cancelling the recording set-up");
    c.onToggleRecordingPause = weakly(app, [](PirkApp& a) { a.toggleRecordingPause(); });
    c.onStopRecording = weakly(app, [](PirkApp& a) {
        if (a.recordingSession) {
            a.recordingSession->stop();
        }
    });
    c.onCancelRecording = notBuilt("discarding a recording");

    // Timed capture.
    c.onTimedModeChanged = weakly(app, [](PirkApp& a, bool full) {
        if (TimedCapture* t = a.timedCapture()) {
            t->setTimedStagingMode(full ? TimedCaptureMode::full : TimedCaptureMode::region);
        }
    });
    c.onTimedSecondsChanged = weakly(app, [](PirkApp& a, int seconds) {
        if (TimedCapture* t = a.timedCapture()) {
            t->setTimedStagingSeconds(seconds);
        }
    });
    c.onTimedStart = weakly(app, [](PirkApp& a) {
        if (TimedCapture* t = a.timedCapture()) {
            t->confirmTimedStaging();
        }
    });
    c.onTimedSetupCancel = weakly(app, [](PirkApp& a) {
        if (TimedCapture* t = a.timedCapture()) {
            t->cancelTimedStaging(true);
        }
    });
    c.onCountdownCaptureNow = weakly(app, [](PirkApp& a) { a.countdownCaptureNow(); });
    c.onCancelCountdown = weakly(app, [](PirkApp& a) {
        if (TimedCapture* t = a.timedCapture()) {
            t->cancelCountdown(true);
        }
    });

    // Scrolling capture: the capture loop polls these requests.
    c.onStopScrolling = weakly(app, [](PirkApp& a) { a.scrollStopRequested = true; });
    c.onCancelScrolling = weakly(app, [](PirkApp& a) { a.scrollCancelRequested = true; });
    c.onScrollTogglePause = weakly(app, [](PirkApp& a) { a.scrollTogglePauseRequested = true; });
    c.onScrollSpeedChanged = weakly(app, [](PirkApp& a, island::ScrollAutoSpeed speed) {
        a.setScrollAutoSpeed(static_cast<ScrollAutoSpeed>(static_cast<int>(speed)));
    });

    // After a capture, and the empty shelf.
    c.onCapturedAction = [](const QUuid&, island::IslandCapturedAction, const QRectF&) {
        qCInfo(lcApp) << "not built yet: captured actions";
    };
    m_controller->onCapturedActionsDismissed = [] {};
    c.onEmptyShelfCapture = weakly(app, [controller](PirkApp& a) {
        controller->clearEmptyShelf(false);
        a.startCapture(HotKeyActions::CaptureMode::area);
    });
    c.onEmptyShelfLongShot = weakly(app, [controller](PirkApp& a) {
        controller->clearEmptyShelf(false);
        a.startCapture(HotKeyActions::CaptureMode::scrolling);
    });
    c.onEmptyShelfPaste = notBuilt("pasting onto the empty shelf");
    c.onEmptyShelfUndo = notBuilt("undo on the empty shelf");

    // Colours and measurements.
    c.onCycleColorFormat = weakly(app, [](PirkApp& a) { a.cycleSampledColorFormat(); });
    c.onInspectorSelectColor = [controller](int index) { controller->selectInspectorColor(index); };
    c.onInspectorCopy = [](island::IslandInspectorCopyTarget) { qCInfo(lcApp) << "not built yet: inspector copy"; };
    c.onInspectorPickColor = weakly(app, [](PirkApp& a) { a.beginColorPicking(); });
    c.onInspectorRemeasure = weakly(app, [](PirkApp& a) { a.startCapture(HotKeyActions::CaptureMode::ruler); });
    c.onInspectorClearColor = [controller] { controller->clearInspectorColor(); };
    c.onInspectorClearMeasurement = [controller] { controller->clearInspectorMeasurement(); };
}

void IslandWiring::showToast(const QString& text, const QString& symbol, const platform::ScreenRef& screen)
{
    m_controller->showToast(text, symbol, screen);
}

void IslandWiring::setHiddenForCapture(bool hidden)
{
    m_controller->setHiddenForCapture(hidden);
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

// The application's side -----------------------------------------------------------------------

void PirkApp::createIsland()
{
    island = std::make_unique<IslandWiring>(*this);
}

void PirkApp::islandBeckon(bool active, const platform::ScreenRef& screen)
{
    if (island) {
        // No hint while a capture is busy or a recording exists: a drop would not be taken.
        island->setBeckon(active && !isBusy() && !recordingSession, screen);
    }
}

bool PirkApp::shouldSuppressTopReveal(const QPointF& location) const
{
    return island && island->coversTopReveal(location);
}

void PirkApp::countdownCaptureNow()
{
    // The timed capture keeps the countdown's state and ignores this without one.
    if (TimedCapture* t = timedCapture()) {
        t->captureNow();
    }
}

void PirkApp::toggleRecordingPause()
{
    if (!recordingSession) {
        return;
    }
    // Only a settled phase can change; starting, pausing, resuming and saving ignore the tap.
    switch (recordingSession->phase()) {
    case 2: recordingSession->pause(); break;
    case 4: recordingSession->resume(); break;
    default: break;
    }
}

void PirkApp::setScrollAutoSpeed(ScrollAutoSpeed speed)
{
    static constexpr double kStored[] = {0.5, 1.0, 2.0, 4.0};
    const int index = std::clamp(static_cast<int>(speed), 0, 3);
    m_scrollAutoSpeed = static_cast<ScrollAutoSpeed>(index);
    platform::writeSetting(standardDefaults(), ShellSettings::scrollAutoSpeed, kStored[index]);
    scrollSpeedChanged = true;
}

void PirkApp::cycleSampledColorFormat()
{
    if (!lastSampledColor) {
        return;
    }
    using F = island::ColorCopyFormat;
    const F next = lastSampledColor->format == F::hex ? F::rgb : lastSampledColor->format == F::rgb ? F::hsl : F::hex;
    // The format stays advanced even when the copy fails.
    lastSampledColor->format = next;
    const QString text = island::colorText(lastSampledColor->color, next);
    auto& clipboard = platform::service<platform::Clipboard>();
    clipboard.clear();
    if (!clipboard.write(QStringLiteral("text/plain"), text.toUtf8())) {
        qCWarning(lcApp) << "colour not copied: the clipboard refused";
        AppFeedback::shared().play(FeedbackEvent::failure);
        return;
    }
    qCInfo(lcApp) << "colour copied as" << text;
    lightHapticTick();
    if (island) {
        island->showCopiedColorToast(lastSampledColor->color, next, lastSampledColor->screen);
    }
}

} // namespace vq
