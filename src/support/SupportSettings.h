#pragma once

#include "platform/Setting.h"

#include <QStringList>

namespace vq::support {

// The preferences the support windows and the update check own, each key written only here.
struct SupportSettings {
    // The support windows' dark theme; the shelf's cord follows the same switch (ShelfSettings).
    static inline const platform::Setting<bool> darkTheme{QStringLiteral("vorQuell.darkShelfCord"), false};
    static inline const platform::Setting<bool> automaticUpdateChecks{QStringLiteral("vorQuell.automaticUpdateChecks"), true};
    static inline const platform::Setting<qlonglong> lastAnnouncedUpdateBuild{QStringLiteral("vorQuell.lastAnnouncedUpdateBuild"), 0};
    // Written by the feedback form of earlier versions; only removed when the defaults are restored.
    static inline const QString formerFeedbackDiagnosticsKey = QStringLiteral("vorQuell.feedbackIncludeDiagnostics");
    static inline const QString formerFeedbackContactKey = QStringLiteral("vorQuell.feedbackContact");

    // What the reset of all settings removes (the dark theme goes with the shelf's keys).
    static QStringList resetKeys()
    {
        return {automaticUpdateChecks.key, lastAnnouncedUpdateBuild.key, formerFeedbackDiagnosticsKey,
                formerFeedbackContactKey};
    }
};

} // namespace vq::support
