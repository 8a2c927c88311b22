#pragma once

namespace vq {

// The raw values travel through hot-key dispatch and callbacks.
enum class CaptureMode : int {
    region = 0,
    longShot = 1,
    full = 2,
    recordRegion = 3,
    screenRuler = 4,
};

} // namespace vq
