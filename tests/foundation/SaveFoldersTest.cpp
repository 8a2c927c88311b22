/*
 * Checks where screenshots and recordings are saved, what name that folder is shown under, and
 * which disk is missing when the folder lies on an unmounted one. The folder tests run in a
 * temporary home with in-memory preferences: a stored absolute path wins, and otherwise a default
 * below the user's pictures folder is used. The missing-disk test needs no home, as it works from
 * paths, a fake mount list and a user name.
 */
#include "foundation/Localized.h"
#include "foundation/SaveFolders.h"
#include "platform/FakeMounts.h"

#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace vq;
using namespace vq::foundation;

namespace {

class SaveFoldersTest : public ::testing::Test {
protected:
    void TearDown() override { overrideUILanguagesForTesting(std::nullopt); }

    QString pictures() const { return home.file("Pictures"); }

    test::TempHome home;
    platform::MemoryPreferences preferences;
};

} // namespace

TEST_F(SaveFoldersTest, ScreenshotFolderUsesAbsolutePreferencesAndTreatsTheLegacyFolderAsTheDefault)
{
    const QString fallback = pictures() + "/Vorquell/Screenshots";
    // Paths are cleaned before use, so "/data//shots/./x/.." becomes "/data/shots". The legacy
    // folder gives way to the default with or without a trailing slash, but a folder inside it,
    // such as Pirk/Older, is kept as a real choice. Relative paths, empty strings and the number 7
    // fall back to the default.
    const struct {
        QVariant stored;
        QString expected;
    } cases[] = {
        {QVariant(), fallback},
        {QString(), fallback},
        {QStringLiteral("relative/Shots"), fallback},
        {pictures() + "/Pirk", fallback},
        {pictures() + "/Pirk/", fallback},
        {pictures() + "/Pirk/Older", pictures() + "/Pirk/Older"},
        {QStringLiteral("/data/shots/"), "/data/shots"},
        {QStringLiteral("/data//shots/./x/.."), "/data/shots"},
        {qlonglong(7), fallback},
    };
    for (const auto& c : cases) {
        // The preferences live through the whole loop, so an invalid variant, meaning no stored
        // value, has to remove the key.
        if (c.stored.isValid()) {
            preferences.setValue(kScreenshotSaveFolderKey, c.stored);
        } else {
            preferences.remove(kScreenshotSaveFolderKey);
        }
        EXPECT_EQ(screenshotFolderURL(preferences).toLocalFile(), c.expected) << c.stored.toString().toStdString();
    }
    EXPECT_EQ(legacySaveFolderURL().toLocalFile(), pictures() + "/Pirk");
}

TEST_F(SaveFoldersTest, RecordingFolderHasNoLegacyFolder)
{
    EXPECT_EQ(recordingFolderURL(preferences).toLocalFile(), pictures() + "/Vorquell/Recordings");
    // The path that screenshots treat as the old default is an ordinary choice for recordings.
    preferences.setValue(kRecordingSaveFolderKey, QString(pictures() + "/Pirk"));
    EXPECT_EQ(recordingFolderURL(preferences).toLocalFile(), pictures() + "/Pirk");
    preferences.setValue(kRecordingSaveFolderKey, QStringLiteral("Movies"));
    EXPECT_EQ(recordingFolderURL(preferences).toLocalFile(), pictures() + "/Vorquell/Recordings");
}

TEST_F(SaveFoldersTest, PicturesFolderFollowsTheXdgUserDirectories)
{
    QFile dirs(home.file("config/user-dirs.dirs"));
    ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
    // $HOME is expanded when the file is read, so the default moves to Bilder inside the temporary
    // home.
    dirs.write("XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    dirs.close();
    QDir(home.path()).mkpath("Bilder");
    EXPECT_EQ(screenshotFolderURL(preferences).toLocalFile(), home.file("Bilder") + "/Vorquell/Screenshots");
}

TEST_F(SaveFoldersTest, DisplayNameIsTheLocalisedDefaultOrTheFolderName)
{
    // With no languages the default is shown by the Chinese name passed in; under en-US it is
    // "Vorquell/" plus the English folder name.
    overrideUILanguagesForTesting(QStringList{});
    EXPECT_EQ(saveFolderDisplayName(preferences, screenshotFolderURL, "Screenshots", "Vorquell/截图"), "Vorquell/截图");
    EXPECT_EQ(saveFolderDisplayName(preferences, recordingFolderURL, "Recordings", "Vorquell/录屏"), "Vorquell/录屏");
    overrideUILanguagesForTesting(QStringList{QStringLiteral("en-US")});
    EXPECT_EQ(saveFolderDisplayName(preferences, screenshotFolderURL, "Screenshots", "Vorquell/截图"),
              "Vorquell/Screenshots");

    // A chosen folder is shown by its last component, and the trailing slash must not turn that
    // into an empty name.
    preferences.setValue(kScreenshotSaveFolderKey, QStringLiteral("/data/My Shots/"));
    EXPECT_EQ(saveFolderDisplayName(preferences, screenshotFolderURL, "Screenshots", "Vorquell/截图"), "My Shots");
    // The legacy folder resolves to the default, so it takes the default's name and not "Pirk".
    preferences.setValue(kScreenshotSaveFolderKey, QString(pictures() + "/Pirk"));
    EXPECT_EQ(saveFolderDisplayName(preferences, screenshotFolderURL, "Screenshots", "Vorquell/截图"),
              "Vorquell/Screenshots");
}

TEST(MissingVolumeName, NamesTheDiskOfAFolderOnAnUnmountedRemovableDisk)
{
    platform::FakeMounts mounts;
    mounts.mount("/media/alice/Mounted");
    mounts.mount("/mnt/data");
    // The disk is the component after the mount root, or after the user's own folder there: both
    // /media/alice/Backup and /media/Backup give "Backup". Paths are cleaned first, so
    // /media/alice/../Backup counts as /media/Backup. No disk is named for a mount root or user
    // folder by itself, for a mounted disk, for another user's folder, or for /mediafiles, which
    // merely begins like /media.
    const struct {
        const char* folder;
        std::optional<QString> expected;
    } cases[] = {
        {"/media/alice/Backup/Shots", QStringLiteral("Backup")},
        {"/media/alice/Backup", QStringLiteral("Backup")},
        {"/run/media/alice/Backup/Shots", QStringLiteral("Backup")},
        {"/media/Backup/Shots", QStringLiteral("Backup")},
        {"/mnt/Backup", QStringLiteral("Backup")},
        {"/media/alice/../Backup/Shots", QStringLiteral("Backup")},
        {"/media/alice/Mounted/Shots", std::nullopt},
        {"/mnt/data/Shots", std::nullopt},
        {"/media/alice", std::nullopt},
        {"/media/", std::nullopt},
        {"/mnt", std::nullopt},
        {"/run/media/bob/Disk", std::nullopt},
        {"/home/alice/Pictures/Vorquell/Screenshots", std::nullopt},
        {"/mediafiles/Backup", std::nullopt},
    };
    for (const auto& c : cases) {
        // The user name is passed in, so the result does not depend on who runs the tests.
        EXPECT_EQ(missingVolumeName(QUrl::fromLocalFile(c.folder), mounts, "alice"), c.expected) << c.folder;
    }
}
