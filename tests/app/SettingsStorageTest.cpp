// Save folder choice and the reset of all settings, on real files.
#include "app/ResetAllSettings.h"
#include "app/SaveFolderChoice.h"
#include "foundation/Localized.h"
#include "platform/FilePreferences.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vq {
namespace {

QStringList probesIn(const QString& folder)
{
    return QDir(folder).entryList({".vorquell-write-check-*"}, QDir::Hidden | QDir::Files);
}

TEST(SaveFolderChoice, StoresTheCleanedPathAndLeavesNoProbe)
{
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("a/b"));
    platform::MemoryPreferences preferences;
    const QString messy = dir.path() + "/a/./b/../b";
    EXPECT_EQ(storeSaveFolder(SaveFolderKind::screenshots(), QUrl::fromLocalFile(messy), preferences), QString());
    EXPECT_EQ(preferences.stringValue("screenshotSaveFolder"), dir.filePath("a/b"));
    EXPECT_TRUE(probesIn(dir.filePath("a/b")).isEmpty());

    EXPECT_EQ(storeSaveFolder(SaveFolderKind::recordings(), QUrl::fromLocalFile(dir.path()), preferences), QString());
    EXPECT_EQ(preferences.stringValue("recordingSaveFolder"), dir.path());
}

TEST(SaveFolderChoice, RefusesWhatIsNoWritableFolderAndStoresNothing)
{
    QTemporaryDir dir;
    QFile file(dir.filePath("plain.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    struct Case {
        QUrl url;
        QString error;
    };
    const Case cases[] = {
        {QUrl("https://example.com/folder"), localized("请选择一个文件夹")},
        {QUrl::fromLocalFile(dir.filePath("plain.txt")), localized("请选择一个文件夹")},
        {QUrl::fromLocalFile(dir.filePath("missing")), localized("请选择一个文件夹")},
        // The kernel's process folder takes no new files, not even from root.
        {QUrl::fromLocalFile("/proc"), localized("无法写入这个文件夹，请选择其他保存位置")},
    };
    platform::MemoryPreferences preferences;
    for (const Case& c : cases) {
        EXPECT_EQ(storeSaveFolder(SaveFolderKind::screenshots(), c.url, preferences), c.error) << c.url.toString().toStdString();
    }
    EXPECT_FALSE(preferences.contains("screenshotSaveFolder"));
    EXPECT_TRUE(probesIn("/proc").isEmpty());
}

TEST(ResetAllSettings, RemovesExactlyTheListedKeysFromThePreferencesFile)
{
    test::TempHome home;
    ASSERT_EQ(resetAllSettingsKeys().size(), 42);
    const QString path = home.file("config/vorquell/preferences.json");
    QStringList kept{"vorQuell.updateCachedRelease", "vorQuell.lastUpdateCheck", "someOtherKey"};
    {
        platform::FilePreferences preferences(path);
        for (const QString& key : resetAllSettingsKeys()) {
            preferences.setValue(key, true);
        }
        for (const char* key : {"timedCaptureSelectionRect", "timedCaptureDisplayID", "timedCaptureMode", "timedCaptureSeconds"}) {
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
        platform::FilePreferences preferences(path);
        removeAllResettableSettings(preferences);
    }
    QFile after(path);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    const QJsonObject afterObject = QJsonDocument::fromJson(after.readAll()).object().value("values").toObject();
    QStringList afterKeys = afterObject.keys();
    afterKeys.sort();
    kept.sort();
    EXPECT_EQ(afterKeys, kept);
    for (const QString& key : kept) {
        EXPECT_EQ(afterObject.value(key), beforeObject.value(key)) << key.toStdString();
    }
    EXPECT_EQ(beforeObject.size(), 42 + 4 + 3);
}

} // namespace
} // namespace vq
