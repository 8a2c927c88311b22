#pragma once

#include "platform/InstanceChannel.h"

namespace vq::app {

class CaptureEntry;
class RecordingControls;
class ShellPeers;
class StatusMenu;

// What a later start of the program asks of the running one: to come forward (the menu, or
// the timed capture's staging window), or to hang files on the shelf.
class InstanceRequests final {
public:
    InstanceRequests(CaptureEntry& captures, StatusMenu& menu, ShellPeers& peers, RecordingControls& recording)
        : m_captures(captures), m_menu(menu), m_peers(peers), m_recording(recording)
    {
    }

    // The answer carries any failure, in the user's words; files are answered for once they
    // are hung or refused.
    void handleInstanceRequest(const platform::InstanceRequest& request, const platform::InstanceChannel::Reply& reply);
    void handleReopen();

private:
    CaptureEntry& m_captures;
    StatusMenu& m_menu;
    ShellPeers& m_peers;
    RecordingControls& m_recording;
};

} // namespace vq::app
