#pragma once

#include <QString>

namespace vq {

namespace platform {
class Preferences;
}

// A switch in the preferences. Only a stored Boolean counts; anything else (missing, a string
// such as "false", a number) reads as the default.
struct BoolSetting {
    const char* key;
    bool defaultValue;

    bool read(const platform::Preferences& preferences) const;
};

// The feedback switches, read afresh at every use.
struct FeedbackSettings {
    static constexpr BoolSetting soundEnabled{"vorQuell.soundEnabled", true};
    static constexpr BoolSetting hapticsEnabled{"vorQuell.hapticsEnabled", true};
};

} // namespace vq
