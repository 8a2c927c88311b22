#include "app/RecordingControls.h"

#include "app/ShellPeers.h"

namespace vq {

bool RecordingControls::hasSession() const
{
    return m_peers.recording() != nullptr;
}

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
    switch (session->phase()) {
    case RecordingPhase::recording: session->pause(); break;
    case RecordingPhase::paused: session->resume(); break;
    default: break;
    }
}

void RecordingControls::stop()
{
    if (RecordingPort* session = m_peers.recording()) {
        session->stop();
    }
}

void RecordingControls::endForSleep()
{
    RecordingPort* session = m_peers.recording();
    if (!session) {
        return;
    }
    switch (session->phase()) {
    case RecordingPhase::starting:
    case RecordingPhase::recording:
    case RecordingPhase::pausing:
    case RecordingPhase::paused:
    case RecordingPhase::resuming: session->stop(); break;
    case RecordingPhase::ready: session->finishCancelled(); break;
    case RecordingPhase::saving:
    case RecordingPhase::finished: break;
    }
}

} // namespace vq
