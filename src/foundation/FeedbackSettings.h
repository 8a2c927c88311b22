#pragma once

#include "platform/Setting.h"

namespace vq {

// The feedback switches, read afresh at every use.
struct FeedbackSettings {
    static inline const platform::Setting<bool> soundEnabled{"vorQuell.soundEnabled", true};
    static inline const platform::Setting<bool> hapticsEnabled{"vorQuell.hapticsEnabled", true};
};

// A switch that only a stored Boolean changes: anything else (missing, a string such as
// "false", a number) reads as the default.
bool readStrictSwitch(const platform::Preferences& preferences, const platform::Setting<bool>& setting);

} // namespace vq
