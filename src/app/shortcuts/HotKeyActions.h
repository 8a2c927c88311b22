#pragma once

#include "foundation/CaptureMode.h"

namespace vq {

// What a global hot key starts. The application shell implements it; each operation decides
// for itself whether it can run now (a capture refuses while another one is busy).
class HotKeyActions {
public:
    virtual ~HotKeyActions() = default;

    // A plain capture of that kind (a row's capture in ShortcutActions).
    virtual void startCapture(CaptureMode kind) = 0;
    virtual void beginColorPicking() = 0;
    virtual void toggleRegionRecording() = 0;
    virtual void toggleShelfPause(bool fromHotKey) = 0;
    virtual void beginTimedCapture() = 0;
    virtual void toggleFullScreenRecording() = 0;
};

} // namespace vq
