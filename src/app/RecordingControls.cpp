/*
 * Runs a screen recording from set-up to the saved file and keeps the island, tray, border and
 * panel in step with it. An entry either opens the area selection or goes straight to
 * startRecorder(), which creates the session, connects its signals and publishes it to the other
 * flows through a weak port. From then on the session's signals drive the display, and its
 * finished signal leads to recordingFinished(), which tears everything down and hands the file to
 * the shelf. The capture operation opened for a recording has to be ended on each way out, and a
 * waiting quit is answered only after the shelf has replied.
 */
#include "app/RecordingControls.h"

#include "app/AppLog.h"
#include "app/CaptureEntry.h"
#include "app/CaptureWiring.h"
#include "app/ShellAlerts.h"
#include "app/ShellPeers.h"
#include "app/ShellTermination.h"
#include "app/ShortcutDispatch.h"
#include "app/StatusItem.h"
#include "app/StatusMenu.h"
#include "app/shortcuts/ShortcutActions.h"
#include "app/shortcuts/ShortcutManager.h"
#include "capture/CaptureController.h"
#include "foundation/AppFeedback.h"
#include "foundation/Localized.h"
#include "foundation/PirkError.h"
#include "foundation/SaveFolders.h"
#include "foundation/ScreenLookup.h"
#include "foundation/StandardDefaults.h"
#include "foundation/Weakly.h"
#include "platform/CaptureStream.h"
#include "platform/Clock.h"
#include "platform/Preferences.h"
#include "platform/KeyGrab.h"
#include "platform/Pointer.h"
#include "platform/Screens.h"
#include "platform/Services.h"
#include "platform/Mounts.h"
#include "platform/TemporaryFolder.h"
#include "recording/RecordingCleanup.h"
#include "recording/RegionRecorder.h"
#include "recording/media/MediaLibraries.h"
#include "recording/ui/RecordingBorderWindow.h"
#include "recording/ui/RecordingPanel.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QThread>
#include <QThreadPool>

namespace vq::app {

namespace {

// Key codes of the set-up keys.
constexpr quint16 kReturnKey = 36;
constexpr quint16 kKeypadEnterKey = 76;
constexpr quint16 kEscapeKey = 53;
constexpr double kLaunchCleanupDelay = 10.0;

// The return after the switch serves a value outside the enumerators, which then reads as 4K 60.
QString qualityBadge(recording::RecordingQuality quality)
{
    switch (quality) {
    case recording::RecordingQuality::uhd4k60:
        return QStringLiteral("4K 60");
    case recording::RecordingQuality::qhd2k60:
        return QStringLiteral("2K 60");
    case recording::RecordingQuality::fullHD1080p30:
        return QStringLiteral("1080p 30");
    }
    return QStringLiteral("4K 60");
}

// True while there is a recording that stop() can still end. ready has nothing recorded yet, and
// saving and finished are already past stopping, so callers treat those separately.
bool isRunning(recording::RecordingPhase phase)
{
    switch (phase) {
    case recording::RecordingPhase::starting:
    case recording::RecordingPhase::recording:
    case recording::RecordingPhase::pausing:
    case recording::RecordingPhase::paused:
    case recording::RecordingPhase::resuming:
        return true;
    default:
        return false;
    }
}

// Can be null when no screen contains the pointer; the callers that need a screen check for it.
platform::ScreenRef screenUnderPointer()
{
    return foundation::screenContaining(platform::service<platform::Pointer>().state().location);
}

// The session as the shell's other flows see it (the quit, the status menu).
class SessionPort final : public RecordingPort {
public:
    // Holds the session weakly, so a port still in someone's hands does not keep an ended
    // recording alive. Once the session is gone, phase() answers finished and the requests do
    // nothing.
    explicit SessionPort(std::weak_ptr<recording::RegionRecorder> session) : m_session(std::move(session)) {}
    recording::RecordingPhase phase() const override
    {
        const auto s = m_session.lock();
        return s ? s->phase() : recording::RecordingPhase::finished;
    }
    void begin() override
    {
        act([](recording::RegionRecorder& s) { s.begin(); });
    }
    void pause() override
    {
        act([](recording::RegionRecorder& s) { s.pause(); });
    }
    void resume() override
    {
        act([](recording::RegionRecorder& s) { s.resume(); });
    }
    void stop() override
    {
        act([](recording::RegionRecorder& s) { s.stop(); });
    }
    void finishCancelled() override
    {
        // The same call cancelSetup() makes: an end without a file or a message.
        act([](recording::RegionRecorder& s) { s.finish(std::nullopt, true, false); });
    }

private:
    void act(const std::function<void(recording::RegionRecorder&)>& work)
    {
        // The locked pointer keeps the session alive for the whole call, even if the request ends
        // it and RecordingControls drops its own reference meanwhile.
        if (const auto s = m_session.lock()) {
            work(*s);
        }
    }
    std::weak_ptr<recording::RegionRecorder> m_session;
};

} // namespace

// The key grab connection comes from a stored factory, which armSetupKeys() calls once for every
// key.
RecordingControls::RecordingControls(CaptureEntry& captures, StatusMenu& menu, ShellPeers& peers,
                                     ShortcutManager& shortcuts, ShellTermination& termination)
    : m_captures(captures), m_menu(menu), m_peers(peers), m_shortcuts(shortcuts), m_termination(termination),
      m_makeKeyGrabConnection(platform::makeKeyGrabConnection)
{
}

RecordingControls::~RecordingControls()
{
    // Qt would cut the connection only in the QObject destructor, after the members here are gone.
    // Cutting it now keeps a late end of the session from running recordingFinished() on a
    // half-destroyed object.
    if (m_session) {
        disconnect(m_session.get(), &recording::RegionRecorder::finished, this, nullptr);
    }
}

bool RecordingControls::hasSession() const
{
    // Asks the peers rather than m_session, so it agrees with what the other flows see.
    // startRecorder() and dropSession() change the two together.
    return m_peers.recording() != nullptr;
}

void RecordingControls::present()
{
    if (m_session) {
        if (m_border) {
            m_border->show();
        }
        if (m_panel) {
            m_panel->present(true);
        }
        m_session->present();
    }
}

std::optional<recording::RecordingPhase> RecordingControls::phase() const
{
    return m_session ? std::optional(m_session->phase()) : std::nullopt;
}

// Text for the shortcut that stops the recording. With an unbound own action the result is 未设置,
// since that text is not empty; the other mode's shortcut is consulted only when the own action
// lies outside the bindings table or its display text is empty. If both fail, the result is an
// empty string.
QString RecordingControls::stopShortcutLabel(bool fullScreen) const
{
    const ShortcutBindings& bindings = m_shortcuts.bindings();
    const auto label = [&](ShortcutAction action) -> std::optional<QString> {
        // A table shorter than the action's index counts as having no answer, which differs from
        // an action that is present but unbound.
        if (shortcutIndex(action) >= bindings.size()) {
            return std::nullopt;
        }
        const auto& binding = shortcutBinding(bindings, action);
        return binding ? binding->displayText() : foundation::localized("未设置");
    };
    const ShortcutAction own = fullScreen ? ShortcutAction::fullScreenRecording : ShortcutAction::regionRecording;
    const ShortcutAction other = fullScreen ? ShortcutAction::regionRecording : ShortcutAction::fullScreenRecording;
    const std::optional<QString> text = label(own);
    if (text && !text->isEmpty()) {
        return *text;
    }
    return label(other).value_or(QString());
}

// Entries.

void RecordingControls::toggleRegionRecording()
{
    // With a session open, the same shortcut moves it on: from ready it begins, from any other
    // phase it asks for a stop. Only without a session does it open the selection.
    if (m_session) {
        m_session->phase() == recording::RecordingPhase::ready ? m_session->begin() : m_session->stop();
        return;
    }
    CaptureWiring* wiring = m_captures.wiring();
    if (!wiring) {
        return;
    }
    m_menu.close();
    // Loading starts while the user is still choosing the area, so that less of it is left to wait
    // for when the recorder is built.
    recording::loadMediaLibrariesInBackground();
    warmUpSound();
    wiring->controller().startCapture(vq::foundation::CaptureRequest(vq::foundation::CaptureMode::recordRegion));
    qCInfo(lcApp) << "recording: area selection opened";
}

void RecordingControls::toggleFullScreenRecording()
{
    if (m_session) {
        m_session->phase() == recording::RecordingPhase::ready ? m_session->begin() : m_session->stop();
        return;
    }
    CaptureWiring* wiring = m_captures.wiring();
    // Unlike the region entry, this one builds the recorder at once, so it refuses to start while
    // another capture is running.
    if (!wiring || m_captures.isBusy()) {
        return;
    }
    capture::CaptureController& controller = wiring->controller();
    if (!controller.ensureCapturePermission()) {
        return;
    }
    // From here the capture operation is open, and each way out has to end it: the missing screen
    // just below, endOperation() when the recorder cannot be built, and recordingFinished() or
    // changeMode() later.
    controller.beginOperation(false);
    recording::loadMediaLibrariesInBackground();
    const platform::ScreenRef screen = screenUnderPointer();
    if (!screen) {
        controller.endCaptureOperation();
        return;
    }
    // The rectangle is relative to the screen, not to the desktop. A 1920 by 1080 screen placed at
    // (1920, 0) gives (0, 0, 1920, 1080).
    startRecorder(screen, true, QRectF(QPointF(0, 0), screen->frame.size()));
}

// Expects the capture operation to be open already and takes over the duty of ending it.
void RecordingControls::startRecorder(const platform::ScreenRef& screen, bool fullScreen, const QRectF& rect)
{
    recording::RegionRecorder::Options options;
    options.screen = screen;
    options.destination = foundation::recordingFolderURL(foundation::standardDefaults()).toLocalFile();
    options.fullScreen = fullScreen;
    options.useIslandUI = true;
    options.quality = recording::recordingQualitySetting(foundation::standardDefaults());
    options.shortcutLabel = stopShortcutLabel(fullScreen);
    options.captureRect = rect;
    // The sound held since the area selection passes to the session, so it does not have to be
    // opened a second time. toggleFullScreenRecording() makes no such hold itself.
    options.soundHold = std::move(m_soundWarmUp);
    std::shared_ptr<recording::RegionRecorder> session;
    try {
        session = std::make_shared<recording::RegionRecorder>(std::move(options));
    } catch (const foundation::PirkError& error) {
        // Nothing of the session has been stored or shown yet, so ending the operation is all
        // there is to undo.
        endOperation();
        showShellError(error.message());
        return;
    }
    // Set before the signals are connected, because the handlers read m_session and return early
    // when it is empty.
    m_session = session;
    m_hadSetup = m_hadRecording = false;
    wire(*session);
    // The peers get the weak port; m_session stays the owning reference on this side.
    m_peers.setRecording(std::make_shared<SessionPort>(session));
    m_border = std::make_unique<recording::RecordingBorderWindow>(*session);
    m_border->show();
    m_panel = std::make_unique<recording::RecordingPanel>(*session);
    m_panel->present(true);
    qCInfo(lcApp) << "recording set up:" << (fullScreen ? "full screen" : "area") << session->geometry().rect
                  << "output" << session->outputSizeText();
    // Comes after wire() and the windows, so whatever the session signals while presenting already
    // has its listeners.
    session->present();
    armSetupKeys(true);
}

// Connects the signals that carry the session's progress back here. changeMode() later removes
// finished and showRequested by name to end a set-up quietly, so a handler added for either of
// them is cut there as well.
void RecordingControls::wire(recording::RegionRecorder& session)
{
    connect(&session, &recording::RegionRecorder::showRequested, this, &RecordingControls::refreshSetup);
    connect(&session, &recording::RegionRecorder::beginStarted, this, [this] {
        // The grabs are released as soon as the recording is asked for, so Return and Esc go back
        // to the program that has the keyboard.
        armSetupKeys(false);
        refreshSetup();
    });
    connect(&session, &recording::RegionRecorder::began, this, &RecordingControls::recordingBegan);
    connect(&session, &recording::RegionRecorder::phaseChanged, this, &RecordingControls::applyOffScreen);
    connect(&session, &recording::RegionRecorder::elapsedChanged, this, &RecordingControls::statusChanged);
    connect(&session, &recording::RegionRecorder::finished, this,
            [this](std::optional<QString> file, std::optional<QString> message) { recordingFinished(file, message); });
    connect(&session, &recording::RegionRecorder::permissionDeclined, this,
            [] { showShellError(foundation::localized("需要重新允许屏幕录制权限")); });
}

// The island.

void RecordingControls::refreshSetup()
{
    // Signals and key presses can arrive late; outside ready and starting the set-up must not come
    // back over a running recording.
    if (!m_session
        || (m_session->phase() != recording::RecordingPhase::ready
            && m_session->phase() != recording::RecordingPhase::starting)) {
        return;
    }
    recording::RegionRecorder& s = *m_session;
    // Read again on every refresh, since switching between area and full screen changes which
    // shortcut is named first.
    s.setShortcutLabel(stopShortcutLabel(s.fullScreen()));
    island::RecordingSetupState state;
    state.fullScreen = s.fullScreen();
    state.outputSizeText = s.outputSizeText();
    state.systemAudio = s.systemAudio();
    state.microphone = s.microphone();
    state.showCursor = s.showCursor();
    state.starting = s.phase() == recording::RecordingPhase::starting;
    state.qualityText = qualityBadge(s.quality());
    state.shortcutText = s.shortcutLabel();
    if (IslandPort* island = m_peers.island()) {
        // Animated only the first time. Later refreshes, such as a toggled microphone, change the
        // set-up already on the island.
        island->setRecordingSetup(state, s.screen(), !m_hadSetup);
    }
    m_hadSetup = true;
}

void RecordingControls::recordingBegan()
{
    foundation::AppFeedback::shared().play(foundation::FeedbackEvent::recordStart);
    qCInfo(lcApp) << "recording began";
    // Clears what is remembered from an earlier recording, so that the first status is compared
    // with a fresh start and its phase is logged.
    m_lastPaused = m_lastSaving = false;
    m_lastPhase.reset();
    statusChanged();
}

void RecordingControls::statusChanged()
{
    if (!m_session) {
        return;
    }
    recording::RegionRecorder& s = *m_session;
    const recording::RecordingPhase phase = s.phase();
    // Before the recording runs the island belongs to refreshSetup(), and after the end to
    // recordingFinished().
    if (phase == recording::RecordingPhase::ready || phase == recording::RecordingPhase::starting
        || phase == recording::RecordingPhase::finished) {
        return;
    }
    island::RecordingState state;
    state.elapsedText = s.lastElapsedText();
    state.saving = phase == recording::RecordingPhase::saving;
    state.shortcutText = s.shortcutLabel();
    state.systemAudio = s.systemAudio();
    state.microphone = s.microphone();
    // A change of pause shows its target at once: pausing gives paused true and pauseChanging
    // true, while resuming gives paused false and pauseChanging true. In the settled phases
    // pauseChanging is false.
    state.paused = phase == recording::RecordingPhase::pausing || phase == recording::RecordingPhase::paused;
    state.pauseChanging = phase == recording::RecordingPhase::pausing || phase == recording::RecordingPhase::resuming;
    // Only the elapsed text changed: no animation.
    const bool animated = !m_hadRecording || m_hadSetup || state.paused != m_lastPaused || state.saving != m_lastSaving;
    if (IslandPort* island = m_peers.island()) {
        // The set-up goes without animation because the recording that replaces it on the next
        // call brings its own.
        if (m_hadSetup) {
            island->setRecordingSetup(std::nullopt, nullptr, false);
        }
        // The island may have been sent to another screen to stay out of the picture; that choice
        // wins over the recorded screen.
        island->setRecording(state, m_offScreen.islandScreen ? m_offScreen.islandScreen : s.screen(), animated);
    }
    refreshTray();
    // This method runs with every change of the elapsed time, so the phase is logged only when it
    // differs from the last one.
    if (!m_lastPhase || *m_lastPhase != phase) {
        qCInfo(lcApp).noquote() << "recording phase:" << int(phase);
        m_lastPhase = phase;
    }
    // Updated after the island was told, because the animation and the removal of the set-up above
    // depend on the old values.
    m_hadSetup = false;
    m_hadRecording = true;
    m_lastPaused = state.paused;
    m_lastSaving = state.saving;
}

std::pair<double, double> RecordingControls::audioLevels() const
{
    // Silence is reported in every phase but recording, so a meter does not keep its last level
    // during a pause or while saving.
    if (!m_session || m_session->phase() != recording::RecordingPhase::recording) {
        return {0.0, 0.0};
    }
    return m_session->audioMeter().levels();
}

// The sound held ready while the area is chosen.

void RecordingControls::warmUpSound()
{
    const platform::Preferences& preferences = foundation::standardDefaults();
    // Both settings count as off when nothing is stored. With neither on, nothing is held and no
    // check is scheduled.
    if (!preferences.boolValue(recording::kRecordingSystemAudioKey, false)
        && !preferences.boolValue(recording::kRecordingMicrophoneKey, false)) {
        return;
    }
    // Opening the selection again while a hold exists keeps that hold instead of taking a second
    // one.
    if (!m_soundWarmUp) {
        m_soundWarmUp = platform::service<platform::CaptureBackend>().holdSystemSound();
    }
    checkSoundWarmUp();
}

void RecordingControls::checkSoundWarmUp()
{
    // The chooser tells nobody when it closes without an area: looked at once a second.
    platform::service<platform::Clock>().after(1.0, foundation::weakly(*this, [](RecordingControls& c) {
                                                   // Someone else took or released the sound; the chain
                                                   // of checks ends here.
                                                   if (!c.m_soundWarmUp) {
                                                       return;
                                                   }
                                                   // Checks again only while the selection is open and
                                                   // no session exists. If the user closes the
                                                   // selection after 3.4 seconds, the looks at 1, 2 and
                                                   // 3 seconds each schedule another, and the one at
                                                   // about 4 seconds releases the sound.
                                                   if (c.m_captures.isBusy() && !c.m_session) {
                                                       c.checkSoundWarmUp();
                                                       return;
                                                   }
                                                   c.m_soundWarmUp.reset();
                                               }));
}

// Off the recorded picture.

void RecordingControls::applyOffScreen()
{
    // Works out afresh what must stay out of the picture and passes on only the differences.
    // Without a session a default decision takes the place of the last one, which is why
    // recordingFinished() calls this after dropSession().
    const RecordingOffScreen now = m_session
        ? RecordingOffScreen::decide(m_session->phase(), m_session->fullScreen(), m_session->captureFrame(),
                                     m_session->screen(), platform::service<platform::Screens>().screens())
        : RecordingOffScreen{};
    // Used for the log line alone. A move of the island counts only when both the old and the new
    // decision name a screen.
    const bool changed = now.hideIsland != m_offScreen.hideIsland || now.hideShelf != m_offScreen.hideShelf
        || (now.islandScreen && m_offScreen.islandScreen
            && now.islandScreen->displayNumber != m_offScreen.islandScreen->displayNumber);
    // phaseChanged can fire many times with the same decision; comparing first keeps the island
    // from being told the same thing again.
    if (IslandPort* island = m_peers.island(); island && now.hideIsland != m_offScreen.hideIsland) {
        island->setHiddenForRecording(now.hideIsland);
    }
    if (ShelfPort* shelf = m_peers.shelf(); shelf && now.hideShelf != m_offScreen.hideShelf) {
        shelf->setHiddenForRecording(now.hideShelf);
    }
    // Stored after the comparisons, which need the previous decision. statusChanged() takes the
    // island's screen from it.
    m_offScreen = now;
    if (changed) {
        qCInfo(lcApp).noquote() << "recording keeps the island" << (now.hideIsland ? "hidden" : "shown")
                                << "and the shelf" << (now.hideShelf ? "hidden" : "shown");
    }
    // Called even when nothing was hidden or shown, because the phase behind the tray's mark may
    // have changed.
    refreshTray();
}

std::optional<QString> RecordingControls::trayStatus() const
{
    if (!m_session) {
        return std::nullopt;
    }
    const QString elapsed = m_session->lastElapsedText();
    // The texts are split like the island's state: resuming already reads as recording and pausing
    // already as paused. ready and finished have no text.
    switch (m_session->phase()) {
    case recording::RecordingPhase::starting:
    case recording::RecordingPhase::recording:
    case recording::RecordingPhase::resuming:
        return foundation::localized(QStringLiteral("录屏中 {0}"), {elapsed});
    case recording::RecordingPhase::pausing:
    case recording::RecordingPhase::paused:
        return foundation::localized(QStringLiteral("录屏已暂停 {0}"), {elapsed});
    case recording::RecordingPhase::saving:
        return foundation::localized("正在保存录屏…");
    default:
        return std::nullopt;
    }
}

void RecordingControls::refreshTray()
{
    StatusItem* item = m_menu.statusItem();
    // Without a tray item there is nothing to mark, and the recording goes on unaffected.
    if (!item) {
        return;
    }
    StatusRecordingMark mark = StatusRecordingMark::none;
    if (m_session) {
        const recording::RecordingPhase phase = m_session->phase();
        if (phase == recording::RecordingPhase::pausing || phase == recording::RecordingPhase::paused) {
            mark = StatusRecordingMark::paused;
        } else if (phase != recording::RecordingPhase::ready && phase != recording::RecordingPhase::finished) {
            // Covers starting, recording, resuming and also saving, so the mark stays until the
            // file is written.
            mark = StatusRecordingMark::recording;
        }
    }
    const bool markChanged = item->recordingMark() != mark;
    item->setRecordingMark(mark);
    // Kept because setRecordingStatus() may change the tooltip; comparing before and after tells
    // whether there is anything to log.
    const QString before = item->toolTip();
    m_menu.setRecordingStatus(trayStatus());
    if (markChanged || item->toolTip() != before) {
        qCDebug(lcApp).noquote() << "tray shows the recording:" << int(mark) << item->toolTip();
    }
    // An open menu is rebuilt only when the mark changes. Doing so with every elapsed second would
    // keep replacing it under the pointer.
    if (markChanged) {
        m_menu.rebuildOpenMenu();
    }
}

// The end.

void RecordingControls::dropSession()
{
    // The keys go first, so no press can reach a session that is being taken apart. The border and
    // the panel follow, as both were built on a reference to the session and must not outlive it.
    armSetupKeys(false);
    m_border.reset();
    m_panel.reset();
    m_peers.setRecording(nullptr);
    // The move leaves m_session empty at once, so everything called after this sees no session,
    // although the object itself lives until the event loop runs the queued call.
    if (m_session) {
        // Dropped after the callback that reported its end has returned.
        QMetaObject::invokeMethod(
            this, [keep = std::move(m_session)] {}, Qt::QueuedConnection);
    }
}

void RecordingControls::endOperation()
{
    // Without a capture wiring no operation can have been opened through it, so there is nothing
    // to end.
    if (CaptureWiring* wiring = m_captures.wiring()) {
        wiring->controller().endCaptureOperation();
    }
}

// The one end for a saved, failed or cancelled session. The session is dropped first so that
// applyOffScreen() sees none; the operation ends next, so a new capture can start even if the
// shelf takes its time. A file, a message or neither then decides what the user hears.
void RecordingControls::recordingFinished(const std::optional<QString>& file, const std::optional<QString>& message)
{
    dropSession();
    applyOffScreen();
    endOperation();
    if (IslandPort* island = m_peers.island()) {
        // Set-up and recording are each removed only if they were shown, so an end during set-up
        // sends the island no change about a recording.
        if (m_hadSetup) {
            island->setRecordingSetup(std::nullopt, nullptr, true);
        }
        if (m_hadRecording) {
            island->setRecording(std::nullopt, nullptr, true);
        }
    }
    m_hadSetup = m_hadRecording = false;
    if (file) {
        foundation::AppFeedback::shared().play(foundation::FeedbackEvent::recordStop);
        // Stored before the shelf is asked, so the path is known even if the shelf refuses the
        // file.
        foundation::standardDefaults().setValue(recording::kFormerLastRecordingPathKey, *file);
        qCInfo(lcApp).noquote() << "recording saved:" << *file;
        hangFinishedRecording(*file);
        // Leaves without answering a pending quit: hangFinishedRecording() does that once the
        // shelf has replied.
        return;
    }
    if (message) {
        qCWarning(lcApp).noquote() << "recording failed:" << *message;
        showShellError(*message);
    } else {
        // Neither a file nor a message means the user cancelled or discarded, which needs no
        // alert.
        qCInfo(lcApp) << "recording ended without a file";
    }
    answerPendingQuit();
}

void RecordingControls::hangFinishedRecording(const QString& file)
{
    ShelfPort* shelf = m_peers.shelf();
    // Nobody will reply later, so the quit is answered right away.
    if (!shelf) {
        answerPendingQuit();
        return;
    }
    qCInfo(lcApp).noquote() << "recording handed to the shelf:" << file;
    // The shelf takes the file in off the main thread; a quit waits for its answer.
    shelf->hangRecording(file,
                         foundation::weakly(*this, [](RecordingControls& c, const std::optional<QString>& refusal) {
                             // A refusal concerns only the hanging: the recording is already on
                             // disk, and the status text says so.
                             if (refusal) {
                                 foundation::AppFeedback::shared().play(foundation::FeedbackEvent::failure);
                                 // Looked up again because the reply comes later and the shelf may
                                 // have gone since the request.
                                 if (ShelfPort* shelf = c.m_peers.shelf()) {
                                     shelf->reveal(3.0);
                                     shelf->showStatus(foundation::localized("录屏已保存，挂上失败 · 菜单可打开"), 2.6);
                                 }
                                 qCWarning(lcApp).noquote() << "the shelf did not take the recording:" << *refusal;
                             }
                             // Runs for acceptance and refusal alike; if either skipped it, a
                             // waiting quit would never continue.
                             c.answerPendingQuit();
                         }));
}

void RecordingControls::answerPendingQuit()
{
    // Called at every end that recordingFinished() handles, whether or not a quit is waiting.
    m_termination.recordingFinished();
}

// Requests.

// The requests go through the port: the session as every flow of the shell sees it.

void RecordingControls::begin()
{
    if (RecordingPort* session = m_peers.recording()) {
        session->begin();
    }
}

void RecordingControls::togglePause()
{
    RecordingPort* session = m_peers.recording();
    if (!session) {
        return;
    }
    // Acts only in the two settled phases. A press during starting, pausing, resuming or saving is
    // dropped, so quick presses cannot pile up opposite requests.
    switch (session->phase()) {
    case recording::RecordingPhase::recording:
        session->pause();
        break;
    case recording::RecordingPhase::paused:
        session->resume();
        break;
    default:
        break;
    }
}

void RecordingControls::stop()
{
    if (RecordingPort* session = m_peers.recording()) {
        session->stop();
    }
}

void RecordingControls::cancelSetup()
{
    // Only a set-up can be cancelled here. An Esc that arrives after the recording was asked for
    // has no effect.
    if (m_session && m_session->phase() == recording::RecordingPhase::ready) {
        m_session->finish(std::nullopt, true, false);
    }
}

void RecordingControls::discard()
{
    // Read before cancel(), which may end the session and empty m_session; the toast should still
    // appear on the recorded screen.
    platform::ScreenRef screen = m_session ? m_session->screen() : screenUnderPointer();
    if (m_session) {
        m_session->cancel();
    }
    if (IslandPort* island = m_peers.island()) {
        island->showToast(foundation::localized("已丢弃录屏"), QStringLiteral("trash"), screen);
    }
}

void RecordingControls::changeMode(bool fullScreen)
{
    if (!m_session || m_session->phase() != recording::RecordingPhase::ready) {
        return;
    }
    if (fullScreen) {
        // A refused switch shows the reason and leaves the set-up open, without telling the island
        // of a change.
        try {
            m_session->switchToFullScreen();
        } catch (const foundation::PirkError& error) {
            showShellError(error.message());
            return;
        }
        refreshSetup();
        return;
    }
    // Already an area: reopening the selection would throw away the one just chosen.
    if (!m_session->fullScreen()) {
        return;
    }
    // Back to an area: this set-up goes quietly and the selection opens.
    std::shared_ptr<recording::RegionRecorder> session = m_session;
    // With finished still connected, this end would run recordingFinished() and answer a waiting
    // quit, although the user is only changing the mode. The needed parts of the clean-up are done
    // by hand below.
    disconnect(session.get(), &recording::RegionRecorder::finished, this, nullptr);
    disconnect(session.get(), &recording::RegionRecorder::showRequested, this, nullptr);
    session->finish(std::nullopt, true, false);
    dropSession();
    // Has to come before the new selection, which opens a capture of its own.
    endOperation();
    if (IslandPort* island = m_peers.island()) {
        island->setRecordingSetup(std::nullopt, nullptr, false);
    }
    m_hadSetup = false;
    // m_session is empty by now, so this opens the selection instead of beginning or stopping a
    // session.
    toggleRegionRecording();
}

void RecordingControls::cycleQuality()
{
    if (!m_session || m_session->phase() != recording::RecordingPhase::ready) {
        return;
    }
    // Steps through the three qualities in a ring: from 0 to 1, from 1 to 2, and from 2 back to (2
    // + 1) % 3 = 0. A fourth quality would need the 3 changed too, or it would never be reached.
    const auto next = recording::RecordingQuality((quint8(m_session->quality()) + 1) % 3);
    try {
        m_session->setQuality(next);
    } catch (const foundation::PirkError& error) {
        showShellError(error.message());
        return;
    }
    foundation::AppFeedback::shared().play(foundation::FeedbackEvent::adjust);
    refreshSetup();
}

void RecordingControls::toggleSystemAudio()
{
    // The sound sources are fixed once the recording begins, so the toggle works only in the
    // set-up.
    if (m_session && m_session->phase() == recording::RecordingPhase::ready) {
        m_session->setSystemAudio(!m_session->systemAudio());
        refreshSetup();
    }
}

void RecordingControls::toggleMicrophone()
{
    if (!m_session || m_session->phase() != recording::RecordingPhase::ready) {
        return;
    }
    if (m_session->microphone()) {
        m_session->setMicrophone(false);
        refreshSetup();
        return;
    }
    // Switched on first and read back afterwards: the session keeps the microphone off when there
    // is no device. The refresh in between makes the island show what really holds before the
    // alert opens.
    m_session->setMicrophone(true);
    refreshSetup();
    // Linux asks no permission for the microphone: only a missing device is refused.
    if (!m_session->microphone()) {
        showShellError(foundation::localized("未检测到麦克风，请先连接耳机或麦克风。"));
    }
}

void RecordingControls::toggleCursor()
{
    if (m_session && m_session->phase() == recording::RecordingPhase::ready) {
        // Worked out once, so that the setting and the sound played for it agree.
        const bool on = !m_session->showCursor();
        m_session->setShowCursor(on);
        foundation::AppFeedback::shared().play(on ? foundation::FeedbackEvent::toggleOn
                                                  : foundation::FeedbackEvent::toggleOff);
        refreshSetup();
    }
}

// The desktop.

void RecordingControls::endForSleep()
{
    RecordingPort* session = m_peers.recording();
    if (!session) {
        return;
    }
    const recording::RecordingPhase phase = session->phase();
    // A running recording is stopped so that its file is saved, while a set-up that has recorded
    // nothing is cancelled. A session already saving is left to finish.
    if (isRunning(phase)) {
        session->stop();
    } else if (phase == recording::RecordingPhase::ready) {
        session->finishCancelled();
    }
}

void RecordingControls::handleScreenChange()
{
    if (!m_session) {
        return;
    }
    // The copy keeps the session alive to the end of this method, even if handling the change
    // finishes it and dropSession() empties the member.
    std::shared_ptr<recording::RegionRecorder> session = m_session;
    const recording::ScreenChangeOutcome outcome =
        session->handleScreenChange(platform::service<platform::Screens>().screens());
    if (outcome.kind == recording::ScreenChangeOutcome::refitted) {
        // A refit during the recording leaves the set-up alone; only the set-up shows the output
        // size, which may have changed.
        if (session->phase() == recording::RecordingPhase::ready
            || session->phase() == recording::RecordingPhase::starting) {
            refreshSetup();
        }
    } else if (outcome.kind == recording::ScreenChangeOutcome::message) {
        m_peers.toast(outcome.text, QStringLiteral("display"));
    }
}

void RecordingControls::rescueOnUnmount(const QString& volumePath)
{
    // An empty path would become the prefix "/" and match every file.
    if (volumePath.isEmpty() || !m_session) {
        return;
    }
    // The closing slash keeps neighbours apart: for /media/usb the prefix is /media/usb/, so
    // /media/usb/a.mp4 matches and /media/usb2/a.mp4 does not. The cleaned path covers a recording
    // folder that is the mount point itself.
    const QString prefix = volumePath.endsWith(QLatin1Char('/')) ? volumePath : volumePath + QLatin1Char('/');
    const QString clean = QDir::cleanPath(volumePath);
    bool affected = false;
    // One path on the volume is enough, since the session may use more than one.
    for (const QString& path : m_session->volumePaths()) {
        affected = affected || path == clean || path.startsWith(prefix);
    }
    if (!affected) {
        return;
    }
    QString text;
    // Taken before the session is told anything, because ending it can empty m_session.
    const recording::RecordingPhase phase = m_session->phase();
    if (isRunning(phase)) {
        // Stopped rather than cancelled, so that whatever was written so far has a chance of
        // becoming a file.
        m_session->stop();
        text = foundation::localized("保存磁盘已拔出，正在尝试抢救录屏");
    } else if (phase == recording::RecordingPhase::ready) {
        m_session->finish(std::nullopt, true, false);
        text = foundation::localized("保存磁盘已拔出，已取消录屏");
    } else {
        // Already saving or finished: a second request would not help, so neither a log line nor a
        // toast follows.
        return;
    }
    qCInfo(lcApp).noquote() << "recording rescue on unmount of" << volumePath << ":" << text;
    const platform::ScreenRef screen = screenUnderPointer();
    if (IslandPort* island = m_peers.island(); island && screen) {
        island->showToast(text, QStringLiteral("externaldrive.badge.xmark"), screen);
    }
}

void RecordingControls::scheduleLaunchCleanup()
{
    platform::service<platform::Clock>().after(kLaunchCleanupDelay, [] {
        // The folders, the settings and the time are read here on the main thread, and the pool
        // thread works on copies. The shared pointer keeps the mounts service alive until the job
        // is done.
        const std::optional<QString> temporary = platform::privateTemporaryFolder();
        const QString recordings = foundation::recordingFolderURL(foundation::standardDefaults()).toLocalFile();
        std::shared_ptr<platform::Mounts> mounts = platform::sharedService<platform::Mounts>();
        const QDateTime now = QDateTime::currentDateTime();
        QThreadPool::globalInstance()->start(
            [temporary, recordings, mounts, now] {
                // Without a private temporary folder an empty path is passed, and the recordings
                // folder is still given.
                const int removed =
                    recording::purgeStaleTemporaryFiles(temporary.value_or(QString()), recordings, now, *mounts);
                qCInfo(lcApp) << "launch clean-up removed" << removed << "entries";
            },
            QThread::LowPriority);
    });
}

// Set-up keys: Return or the keypad's Enter begins, Esc cancels, whichever program has the
// keyboard. A grab reports its presses under one identifier per connection, so each key has a
// connection of its own: on a shared one every press would run every key's action, and Esc would
// begin the recording before cancelling it. A Return with a modifier is not grabbed and reaches
// the program that has the keyboard. While one of the program's modal windows shows, the keys
// do nothing.

void RecordingControls::armSetupKeys(bool armed)
{
    // Old grabs are released before new ones are made, so arming twice does not leave a key held
    // by two connections.
    m_setupKeys.clear();
    if (!armed) {
        return;
    }
    // Each call makes a fresh connection and binds it to one action, so adding a key takes just
    // one more line below.
    const auto grab = [&](quint16 key, void (RecordingControls::*action)()) {
        auto held = platform::KeyGrab::grab(m_makeKeyGrabConnection(), key, this, [this, action] {
            if (QGuiApplication::modalWindow()) {
                qCInfo(lcApp) << "recording set-up key ignored under a modal window";
                return;
            }
            (this->*action)();
        });
        // A key that could not be grabbed, for instance because another program holds it, is left
        // out, and the others still work. The count logged below then reads 2 instead of 3.
        if (held) {
            m_setupKeys.push_back(std::move(held));
        }
    };
    grab(kReturnKey, &RecordingControls::begin);
    grab(kKeypadEnterKey, &RecordingControls::begin);
    grab(kEscapeKey, &RecordingControls::cancelSetup);
    qCDebug(lcApp) << "recording set-up keys armed:" << m_setupKeys.size();
}

} // namespace vq::app
