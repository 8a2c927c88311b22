// Save folder choice and the reset of all settings, on real files.
#include "annotations/NoteSettings.h"
#include "annotations/WatermarkSettings.h"
#include "app/ResetAllSettings.h"
#include "app/SaveFolderChoice.h"
#include "app/ShellSettings.h"
#include "app/shortcuts/ShortcutStorage.h"
#include "capture/timed/TimedCaptureSettings.h"
#include "editor/EditorSettings.h"
#include "foundation/FeedbackSettings.h"
#include "foundation/Localized.h"
#include "foundation/SaveFolders.h"
#include "platform/FilePreferences.h"
#include "recording/RecordingQuality.h"
#include "shelf/controller/ShelfCaptureButton.h"
#include "shelf/controller/ShelfSettings.h"
#include "skin/toolbar/StitchBackgroundColor.h"
#include "support/SupportSettings.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vq::app {
namespace {

// Checks on real files how a save folder is accepted or refused, which keys a full reset removes,
// and that stored values read back through the settings that own them. This helper finds leftovers
// of the write check in a folder; the names start with a dot, so the listing needs QDir::Hidden to
// see them. The folder tests use memory preferences, while the reset and read-back tests write a
// preferences file in a temporary home, close it and open it again. The key list below serves both
// the comparison with the owners' tables and the filling of that file.
QStringList probesIn(const QString& folder)
{
    return QDir(folder).entryList({".vorquell-write-check-*"}, QDir::Hidden | QDir::Files);
}

TEST(SaveFolderChoice, StoresTheCleanedPathAndLeavesNoProbe)
{
    QTemporaryDir dir;
    // The folder has to exist first, since a missing one is refused, as the next test shows.
    QDir().mkpath(dir.filePath("a/b"));
    platform::MemoryPreferences preferences;
    // Resolves to a/b: the single dot drops out, and the step into b and back up cancels before
    // the last b.
    const QString messy = dir.path() + "/a/./b/../b";
    // The result is the error text, so a null string means the folder was accepted and stored.
    EXPECT_EQ(storeSaveFolder(SaveFolderKind::screenshots(), QUrl::fromLocalFile(messy), preferences), QString());
    EXPECT_EQ(preferences.stringValue("screenshotSaveFolder"), dir.filePath("a/b"));
    EXPECT_TRUE(probesIn(dir.filePath("a/b")).isEmpty());

    // The second kind writes to its own key, so the two folders are stored independently in the
    // same preferences.
    EXPECT_EQ(storeSaveFolder(SaveFolderKind::recordings(), QUrl::fromLocalFile(dir.path()), preferences), QString());
    EXPECT_EQ(preferences.stringValue("recordingSaveFolder"), dir.path());
}

TEST(SaveFolderChoice, RefusesWhatIsNoWritableFolderAndStoresNothing)
{
    QTemporaryDir dir;
    QFile file(dir.filePath("plain.txt"));
    // Opening for writing creates the file. If that failed, the path would be a missing one, which
    // gives the same error text, and the plain-file row would pass without testing a file.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    struct Case {
        QUrl url;
        QString error;
    };
    const Case cases[] = {
        {QUrl("https://example.com/folder"), foundation::localized("请选择一个文件夹")},
        {QUrl::fromLocalFile(dir.filePath("plain.txt")), foundation::localized("请选择一个文件夹")},
        {QUrl::fromLocalFile(dir.filePath("missing")), foundation::localized("请选择一个文件夹")},
        // The kernel's process folder takes no new files, not even from root.
        {QUrl::fromLocalFile("/proc"), foundation::localized("无法写入这个文件夹，请选择其他保存位置")},
    };
    // Shared by all rows, so the single check after the loop shows that none of the refusals
    // stored a folder.
    platform::MemoryPreferences preferences;
    for (const Case& c : cases) {
        EXPECT_EQ(storeSaveFolder(SaveFolderKind::screenshots(), c.url, preferences), c.error)
            << c.url.toString().toStdString();
    }
    // Asks for the key itself, because an empty string value would not tell a missing key from one
    // stored empty.
    EXPECT_FALSE(preferences.contains("screenshotSaveFolder"));
    EXPECT_TRUE(probesIn("/proc").isEmpty());
}

// Every key the reset removes, as files written by earlier versions hold them.
const QStringList kStoredResettableKeys{
    "vorQuell.globalShortcuts.v1",
    "screenshotSaveFolder",
    "vorQuell.handleHintUsage.v1",
    "vorQuell.lastMultiAction",
    "vorQuell.darkShelfCord",
    "vorQuell.shelfBreezeEnabled",
    "vorQuell.shelfPaused",
    "vorQuell.shelfCaptureMode",
    "vorQuell.scrollAutoSpeed",
    "vorQuell.airDropAutoShelf",
    "vorQuell.airDropStorageScheme",
    "filmShelfEnabled",
    "filmShelfCollapsed",
    "vorQuell.soundEnabled",
    "vorQuell.hapticsEnabled",
    "vorQuell.automaticUpdateChecks",
    "vorQuell.lastAnnouncedUpdateBuild",
    "vorQuell.modernMenu",
    "recordingSystemAudio",
    "recordingMicrophone",
    "recordingShowCursor",
    "recordingQuality",
    "recordingSaveFolder",
    "lastRecordingPath",
    "redactionStyle",
    "redactionColor",
    "noteFontScale",
    "noteTextColor",
    "wmLabel",
    "wmLogo",
    "wmColor",
    "wmMargin",
    "wmMarginY",
    "wmTextScale",
    "wmContent",
    "wmEnabled",
    "wmFooter",
    "vorQuell.stitchGapPx",
    "vorQuell.stitchBorderPx",
    "vorQuell.stitchBgColor",
    "vorQuell.feedbackIncludeDiagnostics",
    "vorQuell.feedbackContact",
    "timedCaptureSelectionRect",
    "timedCaptureDisplayID",
    "timedCaptureMode",
    "timedCaptureSeconds",
};

TEST(ResetAllSettings, TheOwnersTablesListEveryStoredKeyOnce)
{
    // Both lists are sorted because the order of the owners' tables does not matter. They stay
    // lists rather than sets, so a key that two tables name makes the lengths differ and fails the
    // comparison.
    QStringList gathered = resetAllSettingsKeys();
    gathered.sort();
    QStringList stored = kStoredResettableKeys;
    stored.sort();
    EXPECT_EQ(gathered, stored);
}

TEST(ResetAllSettings, RemovesExactlyTheListedKeysFromThePreferencesFile)
{
    vq::test::TempHome home;
    const QString path = home.file("config/vorquell/preferences.json");
    // Three of these share the vorQuell prefix with keys that are reset, so a removal by prefix
    // would fail here. The last one stands for a key that no table names.
    QStringList kept{"vorQuell.updateCachedRelease", "vorQuell.lastUpdateCheck", "vorQuell.updateFeedURL",
                     "someOtherKey"};
    {
        // The block ends this store before the file is read directly below.
        platform::FilePreferences preferences(path);
        for (const QString& key : kStoredResettableKeys) {
            // One number serves for all keys, whatever type their owners expect, because the reset
            // is judged by key and not by value.
            preferences.setValue(key, 1.5);
        }
        for (const QString& key : kept) {
            preferences.setValue(key, QStringLiteral("stays"));
        }
    }
    QFile before(path);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    // The file keeps its values under "values", beside its format and version.
    const QJsonObject beforeObject = QJsonDocument::fromJson(before.readAll()).object().value("values").toObject();
    before.close();
    {
        // A fresh store on the same path, so the removal has to work on keys loaded from the file
        // and not on values still held in memory.
        platform::FilePreferences preferences(path);
        removeAllResettableSettings(preferences);
    }
    QFile after(path);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    const QJsonObject afterObject = QJsonDocument::fromJson(after.readAll()).object().value("values").toObject();
    QStringList afterKeys = afterObject.keys();
    afterKeys.sort();
    // The list above is not in alphabetical order, so it needs sorting before it can match the
    // sorted keys.
    kept.sort();
    // Equality covers both directions: a resettable key left behind fails it, and so does a kept
    // key that was lost.
    EXPECT_EQ(afterKeys, kept);
    for (const QString& key : kept) {
        EXPECT_EQ(afterObject.value(key), beforeObject.value(key)) << key.toStdString();
    }
    // Proves the file really held the 46 resettable keys and the 4 kept ones, 50 in all, before
    // the reset. Without this, a first write that lost the resettable keys would let the removal
    // check pass with nothing removed.
    EXPECT_EQ(beforeObject.size(), kStoredResettableKeys.size() + kept.size());
}

// A file an earlier version wrote, key by key as it stored them: each value reads back through
// the table that owns the key now.
TEST(StoredPreferences, AnEarlierVersionsFileReadsThroughTheOwnersTables)
{
    vq::test::TempHome home;
    const QString path = home.file("config/vorquell/preferences.json");
    {
        // Keys are spelled out here instead of taken from the owners' constants, so renaming a
        // constant's key makes the read-back below fail.
        platform::FilePreferences old(path);
        old.setValue("vorQuell.darkShelfCord", true);
        old.setValue("vorQuell.shelfBreezeEnabled", false);
        old.setValue("vorQuell.shelfPaused", true);
        old.setValue("filmShelfEnabled", false);
        old.setValue("vorQuell.shelfCaptureMode", 2);
        old.setValue("vorQuell.lastMultiAction", QStringLiteral("stitchHorizontal"));
        old.setValue("vorQuell.airDropAutoShelf", true);
        old.setValue("vorQuell.airDropStorageScheme", QStringLiteral("keepInFinder"));
        old.setValue("vorQuell.scrollAutoSpeed", 4.0);
        old.setValue("vorQuell.automaticUpdateChecks", false);
        old.setValue("vorQuell.lastAnnouncedUpdateBuild", 321);
        // Not among the resettable keys, yet it has to read back like the others.
        old.setValue("vorQuell.updateFeedURL", QStringLiteral("https://mirror.invalid/feed.json"));
        old.setValue("vorQuell.soundEnabled", false);
        old.setValue("vorQuell.hapticsEnabled", false);
        old.setValue("recordingQuality", QStringLiteral("2k60"));
        old.setValue("timedCaptureMode", QStringLiteral("full"));
        old.setValue("timedCaptureSeconds", 10);
        old.setValue("redactionStyle", QStringLiteral("mosaic"));
        old.setValue("noteFontScale", 1.5);
        old.setValue("wmLabel", QStringLiteral("Studio"));
        old.setValue("wmMargin", 0.1);
        old.setValue("vorQuell.stitchGapPx", 24);
        old.setValue("vorQuell.stitchBgColor", QStringLiteral("transparent"));
        old.setValue("vorQuell.globalShortcuts.v1", QByteArray("[null]"));
        old.setValue("screenshotSaveFolder", QStringLiteral("/tmp/shots"));
    }
    // Opened anew on the same path, so the values below come from the file.
    const platform::FilePreferences now(path);
    using platform::readSetting;
    EXPECT_TRUE(readSetting(now, shelf::ShelfSettings::darkCord));
    // No separate theme value is written above; dark must hold here as well as for the cord.
    EXPECT_TRUE(readSetting(now, support::SupportSettings::darkTheme));
    EXPECT_FALSE(readSetting(now, shelf::ShelfSettings::breezeEnabled));
    EXPECT_TRUE(readSetting(now, shelf::ShelfSettings::paused));
    EXPECT_FALSE(readSetting(now, shelf::ShelfSettings::enabled));
    // The stored number 2 has to map to recordRegion, so reordering the modes' stored numbers
    // would break existing files.
    EXPECT_EQ(shelf::ShelfCaptureButton::storedMode(now, true), shelf::ShelfCaptureMode::recordRegion);
    EXPECT_EQ(readSetting(now, shelf::ShelfSettings::lastMultiAction), "stitchHorizontal");
    EXPECT_TRUE(readSetting(now, ShellSettings::airDropIntake));
    EXPECT_TRUE(airDropKeepsInFinder(now));
    // Read in two steps: the setting yields the number 4.0, then the mapping turns it into
    // fourTimes. Numbers such as 3.0 or 1.0 map to normal, so a lost value could not pass as
    // fourTimes.
    EXPECT_EQ(scrollAutoSpeedFromStored(readSetting(now, ShellSettings::scrollAutoSpeed)), ScrollAutoSpeed::fourTimes);
    EXPECT_FALSE(readSetting(now, support::SupportSettings::automaticUpdateChecks));
    EXPECT_EQ(readSetting(now, support::SupportSettings::lastAnnouncedUpdateBuild), 321);
    EXPECT_EQ(readSetting(now, ShellSettings::updateFeedURL), "https://mirror.invalid/feed.json");
    EXPECT_FALSE(readSetting(now, foundation::FeedbackSettings::soundEnabled));
    EXPECT_FALSE(readSetting(now, foundation::FeedbackSettings::hapticsEnabled));
    // An unknown text falls back to uhd4k60, so getting qhd2k60 shows that the stored "2k60" was
    // recognised.
    EXPECT_EQ(recording::recordingQualitySetting(now), recording::RecordingQuality::qhd2k60);
    EXPECT_EQ(capture::loadTimedCaptureMode(now), capture::TimedCaptureMode::full);
    EXPECT_EQ(capture::loadTimedCaptureSeconds(now), 10);
    EXPECT_EQ(now.stringValue(editor::EditorSettings::redactionStyleKey), "mosaic");
    // Compared with a tolerance of a few units in the last place, as are the other fractions read
    // from the file.
    EXPECT_DOUBLE_EQ(annotations::readNoteFontScale(now), 1.5);
    EXPECT_EQ(readSetting(now, annotations::kWatermarkLabelSetting), "Studio");
    EXPECT_DOUBLE_EQ(readSetting(now, skin::kWatermarkMarginSetting), 0.1);
    EXPECT_EQ(readSetting(now, skin::kStitchGapSetting), 24);
    EXPECT_EQ(readSetting(now, skin::kStitchBackgroundColorSetting), "transparent");
    // Written as bytes and so read with dataValue; the comparison is on the raw content, without
    // parsing the shortcuts.
    EXPECT_EQ(now.dataValue(kShortcutsPreferenceKey), QByteArray("[null]"));
    EXPECT_EQ(now.stringValue(foundation::kScreenshotSaveFolderKey), "/tmp/shots");
}

} // namespace
} // namespace vq::app
