#pragma once

#include "platform/Setting.h"

#include <QStringList>

namespace vq::foundation {

// The feedback switches, read afresh at every use (readSetting: only a stored Boolean counts).
struct FeedbackSettings {
    static inline const platform::Setting<bool> soundEnabled{"vorQuell.soundEnabled", true};
    static inline const platform::Setting<bool> hapticsEnabled{"vorQuell.hapticsEnabled", true};

    static QStringList resetKeys() { return {soundEnabled.key, hapticsEnabled.key}; }
};

} // namespace vq::foundation
