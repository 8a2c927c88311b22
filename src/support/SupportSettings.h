#pragma once

#include "platform/Setting.h"

#include <QStringList>

namespace vq::support {

// The preferences the support windows and the update check own, each key written only here.
struct SupportSettings {
    // The support windows' dark theme; the shelf's cord follows the same switch (ShelfSettings).
    static inline const platform::Setting<bool> darkTheme{QStringLiteral("vorQuell.darkShelfCord"), false};
    static inline const platform::Setting<bool> automaticUpdateChecks{QStringLiteral("vorQuell.automaticUpdateChecks"),
                                                                      true};
    static inline const platform::Setting<qlonglong> lastAnnouncedUpdateBuild{
        QStringLiteral("vorQuell.lastAnnouncedUpdateBuild"), 0};
    // The feedback form's remembered contact and its diagnostics choice.
    static inline const platform::Setting<QString> feedbackContact{QStringLiteral("vorQuell.feedbackContact"),
                                                                   QString()};
    static inline const platform::Setting<bool> feedbackIncludeDiagnostics{
        QStringLiteral("vorQuell.feedbackIncludeDiagnostics"), true};
    // A feedback endpoint that replaces the build's own (empty: the build's, or none).
    static inline const platform::Setting<QString> feedbackURL{QStringLiteral("vorQuell.feedbackURL"), QString()};

    // What the reset of all settings removes (the dark theme goes with the shelf's keys).
    static QStringList resetKeys()
    {
        return {automaticUpdateChecks.key, lastAnnouncedUpdateBuild.key, feedbackIncludeDiagnostics.key,
                feedbackContact.key};
    }
};

} // namespace vq::support
