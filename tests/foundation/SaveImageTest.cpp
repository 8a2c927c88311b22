/*
 * Checks that saving an image writes a uniquely named PNG into the screenshot folder, and that a
 * save which fails leaves nothing behind. Files are really written, inside a temporary home, while
 * preferences and mounts are replaced by fakes installed as services. The failures covered are a
 * disconnected disk, a folder that cannot be created and an image that cannot be encoded.
 */
#include "foundation/Localized.h"
#include "foundation/PirkError.h"
#include "foundation/SaveFolders.h"
#include "foundation/SaveImage.h"
#include "platform/FakeMounts.h"
#include "platform/PlatformError.h"
#include "platform/Services.h"

#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QUuid>
#include <gtest/gtest.h>

using namespace vq;
using namespace vq::foundation;

namespace {

class SaveImageTest : public ::testing::Test {
protected:
    void SetUp() override { overrideUILanguagesForTesting(QStringList{QStringLiteral("en")}); }
    void TearDown() override { overrideUILanguagesForTesting(std::nullopt); }

    static QImage sample()
    {
        QImage image(7, 5, QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // Alpha runs from 255 down to 195 and never reaches zero, so each pixel's colour
                // is meaningful and the saved file can be compared exactly.
                image.setPixel(x, y, qRgba(x * 30, y * 50, 200, 255 - x * 10));
            }
        }
        return image;
    }

    test::TempHome home;
    std::shared_ptr<platform::MemoryPreferences> preferences = std::make_shared<platform::MemoryPreferences>();
    std::shared_ptr<platform::FakeMounts> mounts = std::make_shared<platform::FakeMounts>();
    // The guards come after the pointers they are built from, since members are initialised in
    // declaration order.
    platform::ScopedService<platform::Preferences> preferencesGuard{preferences};
    platform::ScopedService<platform::Mounts> mountsGuard{mounts};
};

} // namespace

TEST_F(SaveImageTest, WritesUniquelyNamedPngFilesIntoTheScreenshotFolder)
{
    const QImage image = sample();
    const QUrl first = saveImageAsPNG(image, "Shot");
    // The same picture and prefix again: the UUID in the name is what keeps the second file from
    // replacing the first.
    const QUrl second = saveImageAsPNG(image, "Shot");

    const QString folder = home.file("Pictures/Vorquell/Screenshots");
    EXPECT_EQ(QFileInfo(first.toLocalFile()).absolutePath(), folder);
    EXPECT_NE(first, second);
    static const QRegularExpression name("^Shot_[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.png$");
    EXPECT_TRUE(name.match(first.fileName()).hasMatch()) << first.fileName().toStdString();
    QImage read(first.toLocalFile());
    // QImage compares unequal when the formats differ, so the decoded picture is converted first.
    EXPECT_EQ(read.convertToFormat(QImage::Format_ARGB32), image);
    // Nothing else is left in the folder (no temporary files of the atomic write).
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST_F(SaveImageTest, RefusesAFolderOnADisconnectedDiskAndCreatesNothingInItsPlace)
{
    // A random name keeps the test clear of any disk or folder that really exists on the machine.
    const QString disk = "VqDisk-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString diskFolder = "/media/" + platform::currentUserName() + "/" + disk;
    preferences->setValue(kScreenshotSaveFolderKey, QString(diskFolder + "/Shots"));
    try {
        saveImageAsPNG(sample(), "Shot");
        FAIL() << "saved on a disconnected disk";
    } catch (const PirkError& error) {
        EXPECT_EQ(error.message(),
                  localized("保存位置所在磁盘「{0}」未连接，请接回硬盘或在菜单中更换保存位置", {disk}));
        // The comparison above builds its text with the same function, so it would also pass if
        // the placeholder were left unfilled. This checks that the disk's name is really there.
        EXPECT_TRUE(error.message().contains(disk));
    }
    // Looks at the real file system: a folder made at the mount point would take the pictures onto
    // the system disk.
    EXPECT_FALSE(QFileInfo::exists(diskFolder));
}

TEST_F(SaveImageTest, PassesOnTheSystemsReasonWhenTheFolderCannotBeMade)
{
    // A regular file stands where a parent directory is needed, so creating the folder fails
    // whatever rights the user has.
    QFile blocker(home.file("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    preferences->setValue(kScreenshotSaveFolderKey, QString(home.file("blocker/Shots")));
    try {
        saveImageAsPNG(sample(), "Shot");
        FAIL() << "saved below a regular file";
    } catch (const platform::PlatformError& error) {
        // The system's error arrives as a PlatformError, not as a PirkError, and its description
        // names the folder that failed.
        EXPECT_EQ(error.domain(), platform::kFileErrorDomain);
        EXPECT_TRUE(error.description().contains(home.file("blocker/Shots"))) << error.what();
    }
}

TEST_F(SaveImageTest, AnImageThatCannotBeEncodedWritesNothing)
{
    EXPECT_THROW(saveImageAsPNG(QImage(), "Shot"), PirkError);
    // Asks that no file was left, not that the folder itself was never created.
    EXPECT_TRUE(QDir(home.file("Pictures/Vorquell/Screenshots")).isEmpty());
}
