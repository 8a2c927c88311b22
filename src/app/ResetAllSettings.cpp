/*
 * Builds one flat list from four keys named here and the lists that eleven settings owners return,
 * then removes those keys one by one from the store it is given. Only stored values are touched:
 * an object that has read a setting into a member keeps the old value until it is told or reads it
 * again.
 */
#include "app/ResetAllSettings.h"

#include "annotations/NoteSettings.h"
#include "annotations/WatermarkSettings.h"
#include "app/ShellSettings.h"
#include "app/shortcuts/ShortcutStorage.h"
#include "capture/timed/TimedCaptureSettings.h"
#include "editor/EditorSettings.h"
#include "foundation/FeedbackSettings.h"
#include "foundation/SaveFolders.h"
#include "platform/Preferences.h"
#include "recording/RecordingQuality.h"
#include "shelf/controller/ShelfSettings.h"
#include "skin/menu/MenuSettings.h"
#include "skin/toolbar/SliderSettings.h"
#include "skin/toolbar/StitchBackgroundColor.h"
#include "support/SupportSettings.h"

namespace vq::app {

QStringList resetAllSettingsKeys()
{
    QStringList keys{kShortcutsPreferenceKey, foundation::kScreenshotSaveFolderKey, foundation::kRecordingSaveFolderKey,
                     skin::kStitchBackgroundColorSetting.key};
    // A key that is neither in the four above nor in one of these lists survives the reset, so a
    // new settings owner has to be added here.
    for (const QStringList& owned :
         {shelf::ShelfSettings::resetKeys(), ShellSettings::resetKeys(), foundation::FeedbackSettings::resetKeys(),
          support::SupportSettings::resetKeys(), skin::MenuSettings::resetKeys(), recording::recordingResetKeys(),
          editor::EditorSettings::resetKeys(), annotations::noteResetKeys(), annotations::watermarkResetKeys(),
          skin::sliderResetKeys(), capture::TimedCaptureSettings::resetKeys()}) {
        keys += owned;
    }
    return keys;
}

void removeAllResettableSettings(platform::Preferences& preferences)
{
    for (const QString& key : resetAllSettingsKeys()) {
        preferences.remove(key);
    }
}

} // namespace vq::app
