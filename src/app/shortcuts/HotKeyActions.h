#pragma once

namespace vq {

// What a global hot key starts. The application shell implements it; each operation decides
// for itself whether it can run now (a capture refuses while another one is busy).
class HotKeyActions {
public:
    // The capture modes a hot key asks for.
    enum class CaptureMode { area = 0, scrolling = 1, fullScreen = 2, ruler = 4 };

    virtual ~HotKeyActions() = default;

    virtual void startCapture(CaptureMode mode) = 0;
    virtual void beginColorPicking() = 0;
    virtual void toggleRegionRecording() = 0;
    virtual void toggleShelfPause(bool fromHotKey) = 0;
    virtual void beginTimedCapture() = 0;
    virtual void toggleFullScreenRecording() = 0;
};

} // namespace vq
