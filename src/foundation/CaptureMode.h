#pragma once

namespace vq::foundation {

// What a capture takes: the one kind every way of asking for a capture speaks (the hot keys, the
// menu, the shelf's capture button, the island, the timed capture). The timed capture offers
// region and full of them, the shelf's capture button region, longShot and recordRegion. The raw
// values travel through hot-key dispatch and callbacks.
enum class CaptureMode : int {
    region = 0,
    longShot = 1,
    full = 2,
    recordRegion = 3,
    screenRuler = 4,
};

} // namespace vq::foundation
