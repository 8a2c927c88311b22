#pragma once

#include "platform/Setting.h"
#include "support/SupportSettings.h"

#include <QStringList>

namespace vq::shelf {

// The preferences the shelf owns, each key written only here. Others read and reset them
// through this table.
struct ShelfSettings {
    static inline const platform::Setting<bool> enabled{QStringLiteral("filmShelfEnabled"), true};
    static inline const platform::Setting<bool> paused{QStringLiteral("vorQuell.shelfPaused"), false};
    // The cord is dark with the support windows' theme: one switch, kept by the lower unit.
    static inline const platform::Setting<bool>& darkCord = support::SupportSettings::darkTheme;
    // The idle sway: on unless a stored false.
    static inline const platform::Setting<bool> breezeEnabled{QStringLiteral("vorQuell.shelfBreezeEnabled"), true};
    // A multi-action's name (multiActionFromName); stitch vertically when absent or unknown.
    static inline const platform::Setting<QString> lastMultiAction{QStringLiteral("vorQuell.lastMultiAction"),
                                                                   QString()};
    // The capture button's mode by its word (captureModeName); builds before the words stored
    // 0, 1 or 2, still read (captureModeFromStored).
    static inline const platform::Setting<QString> captureMode{QStringLiteral("vorQuell.shelfCaptureMode"),
                                                               QStringLiteral("region")};
    // The handle's gesture hints: one dictionary from gesture key to count; each count from 0 to 3.
    static inline const platform::Setting<int> handleHintUsage{QStringLiteral("vorQuell.handleHintUsage.v1"), 0, 0, 3};
    // Written by earlier versions; only removed when the defaults are restored.
    static inline const platform::Setting<bool> formerCollapsed{QStringLiteral("filmShelfCollapsed"), false};

    // What the reset of all settings removes: every key above.
    static QStringList resetKeys()
    {
        return {enabled.key,         paused.key,      darkCord.key,        breezeEnabled.key,
                lastMultiAction.key, captureMode.key, handleHintUsage.key, formerCollapsed.key};
    }
};

} // namespace vq::shelf
