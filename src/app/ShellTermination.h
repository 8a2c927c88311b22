#pragma once

#include "platform/Clock.h"

#include <QObject>

namespace vq::app {

class AirDropWiring;
class ShellPeers;
class ShortcutManager;
class StatusMenu;

// How the program ends: every quit (menu, SIGTERM, end of session) goes through quit(), which
// waits for a recording being saved, but not longer than kQuitWaitSeconds; the last clean-up
// runs once and then terminated() asks the event loop to end.
class ShellTermination final : public QObject {
    Q_OBJECT
public:
    static constexpr double kQuitWaitSeconds = 30.0;

    ShellTermination(AirDropWiring& airDrop, StatusMenu& menu, ShellPeers& peers, ShortcutManager& shortcuts)
        : m_airDrop(airDrop), m_menu(menu), m_peers(peers), m_shortcuts(shortcuts)
    {
    }
    ~ShellTermination() override;

    void quit();
    // True: terminate now; false: later, once the recording is saved (or the wait gives up).
    bool requestTermination();
    // The recorder's finish handling calls this once a recording was saved or failed.
    void recordingFinished();
    // The last clean-up; runs once.
    void willTerminate();
    // A quit waits for the recording being saved.
    bool isWaitingForRecording() const { return m_quittingAfterRecording; }

Q_SIGNALS:
    // The event loop should end now (the entry quits the application).
    void terminated();

private:
    AirDropWiring& m_airDrop;
    StatusMenu& m_menu;
    ShellPeers& m_peers;
    ShortcutManager& m_shortcuts;
    bool m_terminated = false;
    bool m_quittingAfterRecording = false;
    platform::Clock::TaskId m_quitDeadline = 0;
};

} // namespace vq::app
