#pragma once

namespace vq {

class ShellPeers;

// The island's and the shell's requests to the recording session, when one exists; each asks
// the session's phase before it acts.
class RecordingControls final {
public:
    explicit RecordingControls(ShellPeers& peers) : m_peers(peers) {}

    bool hasSession() const;
    void begin();
    // Only a settled phase changes; starting, pausing, resuming and saving ignore the tap.
    void togglePause();
    void stop();
    // Before the session goes away without the user (sleep, lock): what runs is stopped and
    // saved, a session that recorded nothing ends.
    void endForSleep();

private:
    ShellPeers& m_peers;
};

} // namespace vq
