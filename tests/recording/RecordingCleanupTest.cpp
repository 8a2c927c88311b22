#include "platform/FakeMounts.h"
#include "recording/RecordingCleanup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vq;
using namespace vq::recording;

namespace {

const QDateTime kNow = QDateTime::fromSecsSinceEpoch(1'800'000'000);

// Dates an entry as touch -d does, secondsAgo before kNow.
void age(const QString& path, double secondsAgo)
{
    const qint64 when = kNow.toSecsSinceEpoch() - qint64(secondsAgo);
    ASSERT_EQ(QProcess::execute(QStringLiteral("touch"),
                                {QStringLiteral("-h"), QStringLiteral("-d"), QStringLiteral("@%1").arg(when), path}),
              0);
}

void write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A session folder holding one MP4 of the given size (none when negative), dated secondsAgo.
QString sessionFolder(const QString& parent, const QString& name, qint64 mp4Bytes, double secondsAgo)
{
    const QString folder = QDir(parent).filePath(name);
    QDir().mkpath(folder);
    if (mp4Bytes >= 0) {
        write(QDir(folder).filePath(QStringLiteral("segment_000.mp4")), QByteArray(mp4Bytes, 'x'));
    }
    age(folder, secondsAgo);
    return folder;
}

struct SessionCase {
    const char* name;
    qint64 mp4Bytes; // negative: no MP4
    double secondsAgo;
    bool removed;
};

} // namespace

class SessionFolderSweep : public ::testing::TestWithParam<SessionCase> {};

TEST_P(SessionFolderSweep, RemovesWhatTheRulesName)
{
    const SessionCase& c = GetParam();
    QTemporaryDir temporary;
    const QString folder = sessionFolder(temporary.path(), QString::fromLatin1(c.name), c.mp4Bytes, c.secondsAgo);
    platform::FakeMounts mounts;
    EXPECT_EQ(purgeStaleTemporaryFiles(temporary.path(), std::nullopt, kNow, mounts), c.removed ? 1 : 0);
    EXPECT_EQ(QFileInfo::exists(folder), !c.removed);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, SessionFolderSweep,
    ::testing::Values(SessionCase{"VorquellRecording-a", 4096, 11.9 * 3600, false}, // data, under 12 h
                      SessionCase{"VorquellRecording-b", 4096, 12 * 3600, true}, // data, 12 h old
                      SessionCase{"VorquellRecording-c", 0, 299, false}, // empty MP4, young
                      SessionCase{"VorquellRecording-d", 0, 300, true}, // empty MP4, 5 min
                      SessionCase{"VorquellRecording-e", -1, 301, true}, // nothing at all
                      SessionCase{".VorquellRecording-f", -1, 400, true}, SessionCase{"PirkRecording-g", -1, 400, true},
                      SessionCase{"OtherRecording-h", -1, 99'999, false}, // not ours
                      SessionCase{"vorquellrecording-i", -1, 99'999, false})); // prefixes match exactly

TEST(RecordingCleanup, KeepsASessionFolderWhoseTimeCannotBeRead)
{
    // A dangling link has no time of its own to read; the folder it names may be on a disk that
    // is away. Keeping it costs a name; removing it could cost the only copy of a recording.
    QTemporaryDir temporary;
    const QString link = QDir(temporary.path()).filePath(QStringLiteral("VorquellRecording-gone"));
    ASSERT_TRUE(QFile::link(QDir(temporary.path()).filePath(QStringLiteral("missing")), link));
    platform::FakeMounts mounts;
    EXPECT_EQ(purgeStaleTemporaryFiles(temporary.path(), std::nullopt, kNow, mounts), 0);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
}

TEST(RecordingCleanup, SweepsOldShareCopiesAndLeavesOtherEntries)
{
    QTemporaryDir temporary;
    QTemporaryDir recordings;
    // The share folder in the recording folder is swept too; loose MP4s are never touched.
    const QString shares = QDir(recordings.path()).filePath(kShareCopiesFolderName);
    QDir().mkpath(shares);
    const QString oldCopy = QDir(shares).filePath(QStringLiteral("old.png"));
    const QString newCopy = QDir(shares).filePath(QStringLiteral("new.png"));
    write(oldCopy, "x");
    write(newCopy, "x");
    age(oldCopy, 3600);
    age(newCopy, 3599);
    const QString loose = QDir(temporary.path()).filePath(QStringLiteral("clip.mp4"));
    write(loose, "");
    age(loose, 99'999);
    const QString hidden = sessionFolder(recordings.path(), QStringLiteral(".VorquellRecording-x"), -1, 400);

    platform::FakeMounts mounts;
    EXPECT_EQ(purgeStaleTemporaryFiles(temporary.path(), recordings.path(), kNow, mounts), 2);
    EXPECT_FALSE(QFileInfo::exists(oldCopy));
    EXPECT_TRUE(QFileInfo::exists(newCopy));
    EXPECT_TRUE(QFileInfo::exists(shares));
    EXPECT_TRUE(QFileInfo::exists(loose));
    EXPECT_FALSE(QFileInfo::exists(hidden));
}

TEST(RecordingCleanup, NeverFollowsALinkOutOfTheFolder)
{
    QTemporaryDir temporary;
    QTemporaryDir elsewhere;
    const QString precious = QDir(elsewhere.path()).filePath(QStringLiteral("keep.mp4"));
    write(precious, "");
    const QString link = QDir(temporary.path()).filePath(QStringLiteral("VorquellRecording-link"));
    ASSERT_TRUE(QFile::link(elsewhere.path(), link));
    age(link, 99'999);
    age(elsewhere.path(), 99'999);
    platform::FakeMounts mounts;
    EXPECT_EQ(purgeStaleTemporaryFiles(temporary.path(), std::nullopt, kNow, mounts), 1);
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(precious));
}
