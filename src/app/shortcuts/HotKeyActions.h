#pragma once

#include "foundation/CaptureRequest.h"

namespace vq::app {

// What a global hot key starts. The application shell implements it; each operation decides
// for itself whether it can run now (a capture refuses while another one is busy).
class HotKeyActions {
public:
    virtual ~HotKeyActions() = default;

    // A plain capture (a row's request in ShortcutActions).
    virtual void startCapture(const foundation::CaptureRequest& request) = 0;
    virtual void beginColorPicking() = 0;
    virtual void toggleRegionRecording() = 0;
    virtual void toggleShelfPause(bool fromHotKey) = 0;
    virtual void beginTimedCapture() = 0;
    virtual void toggleFullScreenRecording() = 0;
};

} // namespace vq::app
