#include "app/ResetAllSettings.h"

#include "platform/Preferences.h"

namespace vq {

const QStringList& resetAllSettingsKeys()
{
    static const QStringList keys{
        "vorQuell.globalShortcuts.v1", "screenshotSaveFolder", "vorQuell.handleHintUsage.v1",
        "vorQuell.lastMultiAction", "vorQuell.darkShelfCord", "vorQuell.shelfBreezeEnabled",
        "vorQuell.shelfPaused", "vorQuell.shelfCaptureMode", "vorQuell.scrollAutoSpeed",
        "vorQuell.airDropAutoShelf", "vorQuell.airDropStorageScheme", "filmShelfEnabled",
        "filmShelfCollapsed", "vorQuell.soundEnabled", "vorQuell.hapticsEnabled",
        "vorQuell.automaticUpdateChecks", "vorQuell.lastAnnouncedUpdateBuild", "vorQuell.modernMenu",
        "recordingSystemAudio", "recordingMicrophone", "recordingShowCursor", "recordingQuality",
        "recordingSaveFolder", "lastRecordingPath", "redactionStyle", "redactionColor", "noteFontScale",
        "noteTextColor", "wmLabel", "wmLogo", "wmColor", "wmMargin", "wmMarginY", "wmTextScale",
        "wmContent", "wmEnabled", "wmFooter", "vorQuell.stitchGapPx", "vorQuell.stitchBorderPx",
        "vorQuell.stitchBgColor", "vorQuell.feedbackIncludeDiagnostics", "vorQuell.feedbackContact",
    };
    return keys;
}

void removeTimedCaptureSettings(platform::Preferences& preferences)
{
    for (const char* key : {"timedCaptureSelectionRect", "timedCaptureDisplayID", "timedCaptureMode", "timedCaptureSeconds"}) {
        preferences.remove(QString::fromLatin1(key));
    }
}

void removeAllResettableSettings(platform::Preferences& preferences)
{
    for (const QString& key : resetAllSettingsKeys()) {
        preferences.remove(key);
    }
    preferences.remove(QStringLiteral("screenshotSaveFolder"));
    preferences.remove(QStringLiteral("recordingSaveFolder"));
    removeTimedCaptureSettings(preferences);
}

} // namespace vq
