// The island inside the shell: its controller, and what each of its controls does.
#include "app/IslandWiring.h"

#include "app/AppLog.h"
#include "app/CaptureEntry.h"
#include "app/ColorSampling.h"
#include "app/IslandActions.h"
#include "app/InspectorCopy.h"
#include "app/RecordingControls.h"
#include "app/ScrollingControls.h"
#include "app/ShellSettings.h"
#include "capture/timed/TimedCapture.h"
#include "foundation/Weakly.h"
#include "island/IslandController.h"

namespace vq::app {

namespace {

// The shelf's reveal yields to an inspector within this margin of the island (points).
constexpr double kRevealMarginX = 18;
// Both margins are applied on either side of the frame, so the area that holds the shelf back is
// 36 points wider and 24 points taller than the island.
constexpr double kRevealMarginY = 12;

} // namespace

// The second initialiser dereferences m_controller. Members are initialised in the order the class
// declares them, whatever the order here, so m_controller must stay declared ahead of m_actions;
// the reverse order of destruction then also removes the actions while the controller they refer
// to still exists.
IslandWiring::IslandWiring(CaptureEntry& captures, RecordingControls& recording, ScrollingControls& scrolling,
                           ColorSampling& colors, EditorWiring& editors, std::function<ShelfPort*()> shelf)
    : m_controller(std::make_unique<island::IslandController>()),
      m_actions(std::make_unique<IslandActions>(captures, editors, std::move(shelf), *m_controller))
{
    wire(captures, recording, scrolling, colors);
}

// Defaulted here, where the controller and the actions are complete types, as deleting them
// through unique_ptr requires.
IslandWiring::~IslandWiring() = default;

// Connects the controller's signals to the parts of the shell that act on them; called once, from
// the constructor, as a second call would connect each route twice. The lambdas hold plain
// pointers to the collaborators. Where the controller is the context, the connection does not end
// with the capture entry or the colour sampling, so those two must outlive the controller.
void IslandWiring::wire(CaptureEntry& entry, RecordingControls& recorder, ScrollingControls& scroller,
                        ColorSampling& sampling)
{
    using island::IslandController;
    IslandController* c = m_controller.get();
    CaptureEntry* captures = &entry;
    RecordingControls* recording = &recorder;
    ScrollingControls* scrolling = &scroller;
    ColorSampling* colors = &sampling;
    // Each route is connected with the object it reaches as context, or the island controller for
    // the collaborators that are no objects: it ends with that object.

    // Recording set-up and recording.
    QObject::connect(c, &IslandController::recordingModeChosen, recording,
                     [recording](bool full) { recording->changeMode(full); });
    QObject::connect(c, &IslandController::recordingQualityCycled, recording,
                     [recording] { recording->cycleQuality(); });
    QObject::connect(c, &IslandController::recordingSystemAudioToggled, recording,
                     [recording] { recording->toggleSystemAudio(); });
    QObject::connect(c, &IslandController::recordingMicrophoneToggled, recording,
                     [recording] { recording->toggleMicrophone(); });
    QObject::connect(c, &IslandController::recordingCursorToggled, recording,
                     [recording] { recording->toggleCursor(); });
    // Levels are pulled by the island through this function rather than pushed to it. Bound
    // weakly: once the recorder is gone it yields the pair (0.0, 0.0) instead of reaching a dead
    // object.
    c->setAudioLevelProvider(
        foundation::weaklyOr(recorder, std::pair(0.0, 0.0), [](RecordingControls& r) { return r.audioLevels(); }));
    QObject::connect(c, &IslandController::recordingStartRequested, recording, [recording] { recording->begin(); });
    QObject::connect(c, &IslandController::recordingSetupCancelled, recording,
                     [recording] { recording->cancelSetup(); });
    QObject::connect(c, &IslandController::recordingPauseToggled, recording, [recording] { recording->togglePause(); });
    QObject::connect(c, &IslandController::recordingStopRequested, recording, [recording] { recording->stop(); });
    QObject::connect(c, &IslandController::recordingDiscardRequested, recording, [recording] { recording->discard(); });

    // Timed capture.
    QObject::connect(c, &IslandController::timedModeChosen, c, [captures](bool full) {
        // The timed capture is fetched anew for each signal and may be null, so the pointer must
        // not be looked up once and kept. Without one the press has no effect; the routes below
        // follow the same pattern.
        if (capture::TimedCapture* t = captures->timedCapture()) {
            t->setTimedStagingMode(full ? capture::TimedCaptureMode::full : capture::TimedCaptureMode::region);
        }
    });
    QObject::connect(c, &IslandController::timedSecondsChosen, c, [captures](int seconds) {
        if (capture::TimedCapture* t = captures->timedCapture()) {
            t->setTimedStagingSeconds(seconds);
        }
    });
    QObject::connect(c, &IslandController::timedStartRequested, c, [captures] {
        if (capture::TimedCapture* t = captures->timedCapture()) {
            t->confirmTimedStaging();
        }
    });
    QObject::connect(c, &IslandController::timedSetupCancelled, c, [captures] {
        if (capture::TimedCapture* t = captures->timedCapture()) {
            t->cancelTimedStaging(true);
        }
    });
    // The timed capture keeps the countdown's state and ignores this without one.
    QObject::connect(c, &IslandController::countdownCaptureNowRequested, c, [captures] {
        if (capture::TimedCapture* t = captures->timedCapture()) {
            t->captureNow();
        }
    });
    QObject::connect(c, &IslandController::countdownCancelled, c, [captures] {
        if (capture::TimedCapture* t = captures->timedCapture()) {
            t->cancelCountdown(true);
        }
    });

    // Scrolling capture: the capture listens to these requests.
    QObject::connect(c, &IslandController::scrollingStopRequested, scrolling,
                     [scrolling] { scrolling->requestStop(); });
    QObject::connect(c, &IslandController::scrollingCancelled, scrolling, [scrolling] { scrolling->requestCancel(); });
    QObject::connect(c, &IslandController::scrollingPauseToggled, scrolling,
                     [scrolling] { scrolling->requestPauseToggle(); });
    QObject::connect(c, &IslandController::scrollSpeedChosen, scrolling,
                     [scrolling](island::ScrollAutoSpeed speed) { scrolling->setSpeed(speed); });

    // After a capture, and the empty shelf.
    IslandActions* actions = m_actions.get();
    QObject::connect(c, &IslandController::capturedActionChosen, actions,
                     [actions](const QUuid& id, island::IslandCapturedAction action, const QRectF& button) {
                         // Converted by number, so the island's enum and IslandActions::Action
                         // must agree value for value: 0 annotate, 1 save, 2 share, 3 shelf. A
                         // change in one alone would make a button do another one's work.
                         actions->perform(id, static_cast<IslandActions::Action>(action), button);
                     });
    // This route is why the actions read the remembered image and screen before they dismiss: the
    // signal clears both and has the capture flow drop its image.
    QObject::connect(c, &IslandController::capturedActionsDismissed, actions, &IslandActions::forgetCapture);
    // The empty-shelf state is cleared before the capture starts, and without animation, unlike
    // paste and undo, which clear it animated. The long shot below does the same and differs only
    // in the mode.
    QObject::connect(c, &IslandController::emptyShelfCaptureRequested, c, [captures, c] {
        c->clearEmptyShelf(false);
        captures->startCapture(foundation::CaptureRequest(foundation::CaptureMode::region));
    });
    QObject::connect(c, &IslandController::emptyShelfLongShotRequested, c, [captures, c] {
        c->clearEmptyShelf(false);
        captures->startCapture(foundation::CaptureRequest(foundation::CaptureMode::longShot));
    });
    QObject::connect(c, &IslandController::emptyShelfPasteRequested, actions, &IslandActions::emptyShelfPaste);
    QObject::connect(c, &IslandController::emptyShelfUndoRequested, actions, &IslandActions::emptyShelfUndo);

    // Colours and measurements.
    QObject::connect(c, &IslandController::colorFormatCycled, c, [colors] { colors->cycleFormat(); });
    // The signal only announces the choice; leading it back to the controller's own method is what
    // changes the selection. The two clear requests below work the same way, so dropping these
    // connections would leave the buttons without effect.
    QObject::connect(c, &IslandController::inspectorColorChosen, c, &IslandController::selectInspectorColor);
    // The controller is handed over because the copy reads the inspector's state from it and,
    // after a successful write, sets the copied marker on it.
    QObject::connect(c, &IslandController::inspectorCopyRequested, c,
                     [c](island::IslandInspectorCopyTarget target) { copyInspectorValue(*c, target); });
    QObject::connect(c, &IslandController::inspectorPickColorRequested, c,
                     [captures] { captures->beginColorPicking(); });
    QObject::connect(c, &IslandController::inspectorRemeasureRequested, c, [captures] {
        captures->startCapture(foundation::CaptureRequest(foundation::CaptureMode::screenRuler));
    });
    QObject::connect(c, &IslandController::inspectorClearColorRequested, c, &IslandController::clearInspectorColor);
    QObject::connect(c, &IslandController::inspectorClearMeasurementRequested, c,
                     &IslandController::clearInspectorMeasurement);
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
    // Stored before the buttons are shown, so that a press finds the id and screen in place.
    // Without this step the fallback to the remembered image would find no matching id, and toasts
    // would not know the capture's screen.
    m_actions->rememberCapture(id, screen);
    m_controller->showCapturedActions(id, thumbnail, title, screen);
}

void IslandWiring::setHiddenForCapture(bool hidden)
{
    m_controller->setHiddenForCapture(hidden);
}

void IslandWiring::setHiddenForRecording(bool hidden)
{
    m_controller->setHiddenForRecording(hidden);
}

void IslandWiring::setScrolling(int frames, int height, const QImage& image, bool paused, island::ScrollAutoSpeed speed,
                                const platform::ScreenRef& screen)
{
    m_controller->setScrolling(frames, height, image, paused, speed, screen);
}

void IslandWiring::clearScrolling()
{
    m_controller->clearScrolling();
}

std::optional<QRectF> IslandWiring::visibleFrame() const
{
    // A hidden panel gives no frame at all, so a caller need not ask about visibility separately
    // and cannot mistake the frame of a hidden panel for occupied space.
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
    // The inspector is opened with HEX as the format, whatever format was last used for the
    // copied-colour toast, which takes its format from the caller.
    m_controller->showInspectorColor(color, island::ColorCopyFormat::hex, screen);
}

void IslandWiring::showInspectorMeasurement(std::optional<island::IslandInspectorCopyTarget> copied,
                                            const platform::ScreenRef& screen, double width, double height,
                                            double distance, double scale)
{
    // The optional target names the tile to show as copied; it comes first, ahead of the screen
    // and the measured values. Width, height, distance and scale are all doubles, so a swapped
    // pair would compile without complaint.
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

// Tells whether the island holds the shelf's reveal back at this pointer position. A hidden panel
// does not; a visible one showing anything but the inspector does, wherever the pointer is; a
// visible inspector does only near the pointer. The location must be in the same coordinates as
// the panel's frame.
bool IslandWiring::coversTopReveal(const QPointF& location) const
{
    const bool visible = m_controller->panelVisible();
    // Anything but the inspector covers the top edge while shown.
    if (visible && !m_controller->isShowingInspector()) {
        return true;
    }
    const auto& inspector = m_controller->inspectorState();
    // Past the check above, the panel is either hidden or showing the inspector. An inspector slot
    // can outlast its content or be held while the panel is hidden, so the slot alone is not
    // enough to hold the shelf back. For a visible one with a frame at (500, 0) of 200 by 40, the
    // area below runs from (482, -12) to (718, 52): a pointer at (490, 45) holds the shelf back,
    // one at (490, 60) does not.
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
    // No state means the set-up is over: the slot is emptied and the screen argument goes unused.
    // The refresh comes after the slot is set, in both cases, and carries the choice of animation,
    // which the setter does not take. setRecording keeps to the same order.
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

void IslandWiring::setTimedSetup(const std::optional<capture::TimedSetupInfo>& setup, bool animated)
{
    // Translates the timed capture's own type into the island's, where the mode is a number: 1 for
    // full, 0 for region. A set-up of 5 seconds in full mode becomes {5, 1}. The screen travels
    // inside the info, so unlike the recording setters this one needs no argument for it.
    if (setup) {
        m_controller->setTimedSetup(island::IslandSlot<island::TimedSetupState>{
            {setup->seconds, quint8(setup->mode == capture::TimedCaptureMode::full ? 1 : 0)}, setup->screen});
    } else {
        m_controller->setTimedSetup(std::nullopt);
    }
    m_controller->refresh(animated);
    // Runs after the refresh, and also when the slot has just been emptied.
    m_controller->raisePanel();
}

void IslandWiring::setCountdown(const std::optional<capture::TimedCountdownInfo>& countdown, bool animated)
{
    if (countdown) {
        // Copied field by field because the two types name their members differently. The progress
        // is the fraction still left, so it falls as the countdown runs: with 2 of 5 seconds left
        // it stands for the remaining part, not the elapsed one.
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
    // Answers from the stored slot, not from what is on screen, so a set-up still counts while the
    // panel is hidden. The countdown is asked after in the same way.
    return m_controller->slots().timedSetup().has_value();
}

bool IslandWiring::hasCountdown() const
{
    return m_controller->slots().countdown().has_value();
}

void IslandWiring::dismissCapturedActions()
{
    // The controller's dismissal comes back through the capturedActionsDismissed route, so the
    // remembered capture is forgotten as well and needs no separate call here.
    m_controller->dismissCapturedActions(false);
}

} // namespace vq::app
