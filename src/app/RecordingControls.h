#pragma once

#include "app/RecordingOffScreen.h"
#include "platform/ScreenInfo.h"
#include "recording/RecordingPhase.h"
#include "recording/RecordingQuality.h"

#include <QObject>
#include <QRectF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace vq::recording {
class RecordingBorderWindow;
class RecordingPanel;
class RegionRecorder;
} // namespace vq::recording

namespace vq::platform {
class HotKeys;
class KeyGrab;
class SystemSoundHold;
} // namespace vq::platform

namespace vq::app {

class CaptureEntry;
class ShellPeers;
class ShellTermination;
class ShortcutManager;
class StatusMenu;

// The program's side of screen recording: the two entries (an area, a whole display), the one
// session it creates and wires, the island's set-up and live states and its controls, the set-up
// keys, and the end of a session (the video hung on the shelf, the failure alert, the late answer
// to a quit that waited for it). Main thread.
class RecordingControls final : public QObject {
    Q_OBJECT
public:
    RecordingControls(CaptureEntry& captures, StatusMenu& menu, ShellPeers& peers, ShortcutManager& shortcuts,
                      ShellTermination& termination);
    ~RecordingControls() override;

    bool hasSession() const;
    // Shows the session again (a reopen of the program).
    void present();
    recording::RegionRecorder* session() const { return m_session.get(); }
    recording::RecordingPanel* panel() const { return m_panel.get(); }
    std::optional<recording::RecordingPhase> phase() const;

    // The hot keys and menu rows: begin or stop the session, else open the area selection in
    // record mode, or set up the display under the pointer.
    void toggleRegionRecording();
    void toggleFullScreenRecording();
    // The selection overlay chose an area (top-down points on that screen), or the full-screen
    // entry chose a display.
    void startRecorder(const platform::ScreenRef& screen, bool fullScreen, const QRectF& rect);

    void begin();
    // Only a settled phase changes; starting, pausing, resuming and saving ignore the tap.
    void togglePause();
    void stop();
    // The set-up's cancel.
    void cancelSetup();
    // The island's discard: the recording and its files go.
    void discard();
    // Set-up controls of the island.
    void changeMode(bool fullScreen);
    void cycleQuality();
    void toggleSystemAudio();
    void toggleMicrophone();
    void toggleCursor();
    // What the tray icon says of the recording: its state and time; none without a running one.
    std::optional<QString> trayStatus() const;
    // Where the program's windows stand now (RecordingOffScreen).
    const RecordingOffScreen& offScreen() const { return m_offScreen; }
    // (system, microphone) levels while recording; zero otherwise.
    std::pair<double, double> audioLevels() const;

    // Before the session goes away without the user (sleep, lock): what runs is stopped and
    // saved, a session that recorded nothing ends.
    void endForSleep();
    // The displays changed.
    void handleScreenChange();
    // A disk left: a session whose folders lie on it is stopped (what was recorded is saved
    // while that can be) or, while set up, cancelled.
    void rescueOnUnmount(const QString& volumePath);
    // Sweeps what earlier runs left behind, 10 s from now, off the main thread.
    void scheduleLaunchCleanup();
    // The shortcut text of the kind of recording (the other kind's when this one has none).
    QString stopShortcutLabel(bool fullScreen) const;
    // Where the set-up keys are grabbed: one new connection per key (tests hand in fakes).
    using KeyGrabConnections = std::function<std::shared_ptr<platform::HotKeys>()>;
    void setKeyGrabConnections(KeyGrabConnections make) { m_makeKeyGrabConnection = std::move(make); }

private:
    void wire(recording::RegionRecorder& session);
    void refreshSetup();
    void recordingBegan();
    void statusChanged();
    void recordingFinished(const std::optional<QString>& file, const std::optional<QString>& message);
    void hangFinishedRecording(const QString& file);
    void answerPendingQuit();
    void armSetupKeys(bool armed);
    // Keeps the island and the shelf off what the session films, and the tray icon in step.
    void applyOffScreen();
    // The system sound is held ready from the moment the area chooser opens (when a sound switch
    // is on), so a recording begun soon after has its sound from the start; the session takes it
    // over, and it goes when the chooser closes without one.
    void warmUpSound();
    void checkSoundWarmUp();
    void refreshTray();
    void dropSession();
    void endOperation();

    CaptureEntry& m_captures;
    StatusMenu& m_menu;
    ShellPeers& m_peers;
    ShortcutManager& m_shortcuts;
    ShellTermination& m_termination;
    std::shared_ptr<recording::RegionRecorder> m_session;
    std::unique_ptr<recording::RecordingBorderWindow> m_border;
    std::unique_ptr<recording::RecordingPanel> m_panel; // hidden: the island carries its controls
    std::vector<std::unique_ptr<platform::KeyGrab>> m_setupKeys;
    KeyGrabConnections m_makeKeyGrabConnection;
    bool m_hadSetup = false;
    bool m_hadRecording = false;
    bool m_lastPaused = false;
    bool m_lastSaving = false;
    std::optional<recording::RecordingPhase> m_lastPhase;
    RecordingOffScreen m_offScreen;
    std::shared_ptr<platform::SystemSoundHold> m_soundWarmUp;
};

} // namespace vq::app
