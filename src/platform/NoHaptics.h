#pragma once

#include "platform/Haptics.h"

namespace vq::platform {

// The Linux backend: there is no haptic device to drive.
class NoHaptics final : public Haptics {
public:
    bool isAvailable() const override { return false; }
    void perform(HapticPattern) override {}
};

} // namespace vq::platform
