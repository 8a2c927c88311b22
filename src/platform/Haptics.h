#pragma once

#include "platform/Services.h"

namespace vq::platform {

enum class HapticPattern { generic, alignment, levelChange };

// Tactile feedback through a trackpad or similar device. Linux has no such device interface,
// so the real backend does nothing; the callers' rate limits still apply and are tested on the fake.
class Haptics {
public:
    virtual ~Haptics() = default;
    // Whether patterns can be felt at all (false on Linux).
    virtual bool isAvailable() const = 0;
    // Performs the pattern at once.
    virtual void perform(HapticPattern pattern) = 0;
};

template <>
std::shared_ptr<Haptics> makeDefaultService<Haptics>();

} // namespace vq::platform
