#pragma once

#include "foundation/DisplaySnapshot.h"

#include <QList>
#include <QObject>

namespace vq::app {

class CaptureEntry;
class RecordingControls;
class ShellPeers;
class ShellTermination;
class StatusMenu;

// The shell's reactions to the desktop: displays changing, workspaces switching, the session
// sleeping or locking and waking, and the end of the session (a quit).
class DesktopObserver final : public QObject {
    Q_OBJECT
public:
    DesktopObserver(CaptureEntry& captures, StatusMenu& menu, ShellPeers& peers, RecordingControls& recording,
                    ShellTermination& termination)
        : m_captures(captures), m_menu(menu), m_peers(peers), m_recording(recording), m_termination(termination)
    {
    }

    // Notes the displays as they are and starts listening (launch).
    void observe();

    void handleDisplayChange();
    void handleSpaceChange();
    void handleSleepOrLock();
    void handleWake();
    const QList<foundation::DisplaySnapshot>& lastDisplaySignature() const { return m_lastDisplaySignature; }

private:
    CaptureEntry& m_captures;
    StatusMenu& m_menu;
    ShellPeers& m_peers;
    RecordingControls& m_recording;
    ShellTermination& m_termination;
    QList<foundation::DisplaySnapshot> m_lastDisplaySignature;
};

} // namespace vq::app
