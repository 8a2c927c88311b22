/*
 * Exercises the small file operations a store is built on: choosing a free name, copying with and
 * without a byte limit, reading regular files only, replacing a file in one step, and reading UUID
 * text. The tests work in a fresh temporary home and check the real files afterwards. Besides the
 * result of a call, several of them list the folder, since a refused or failed operation must
 * leave neither a half-written target nor a hidden temporary file.
 */
#include "foundation/PirkError.h"
#include "platform/RegularFile.h"
#include "shelf/controller/ThumbnailFiles.h"
#include "shelf/store/CloneOrCopy.h"
#include "shelf/store/PosterFile.h"
#include "shelf/store/FileNames.h"
#include "shelf/store/FileSystem.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QUuid>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace vq::shelf {
namespace {

void writeText(const QString& path, const QByteArray& text)
{
    QFile file(path);
    // Opening for writing truncates, so a second call for the same path replaces the text. The
    // file is closed when the helper returns, before a test looks at it.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

QByteArray readText(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

TEST(UniqueDestination, NumbersTakenNames)
{
    vq::test::TempHome home;
    const QString dir = home.path();
    for (const char* taken : {"shot.png", "shot-2.png", "notes", "archive.tar.gz", ".profile"}) {
        writeText(dir + "/" + taken, "x");
    }
    QDir(dir).mkdir("folder.app");
    // The number goes before the last extension and counts up until the name is free: shot.png and
    // shot-2.png are taken, so the result is shot-3.png. Only the last dot splits a name
    // (archive.tar-2.gz), a leading dot does not start an extension (.profile-2), and a folder is
    // numbered like a file.
    const std::pair<const char*, const char*> cases[] = {
        {"fresh.png", "fresh.png"}, {"shot.png", "shot-3.png"},
        {"notes", "notes-2"},       {"archive.tar.gz", "archive.tar-2.gz"},
        {".profile", ".profile-2"}, {"folder.app", "folder-2.app"},
    };
    for (const auto& [name, expected] : cases) {
        EXPECT_EQ(uniqueDestinationURL(dir, name), dir + "/" + expected) << name;
    }
}

TEST(CloneOrCopy, CopiesFilesAndFoldersWithoutReplacingAnything)
{
    vq::test::TempHome home;
    const QString source = home.file("source");
    QDir().mkpath(source + "/inner");
    writeText(source + "/inner/a.txt", "alpha");
    ::chmod(QFile::encodeName(source + "/inner/a.txt").constData(), 0640);
    // The link stores a relative path, so a copied link resolves inside the copied tree. An
    // absolute one would still lead back to the source.
    QFile::link("inner/a.txt", source + "/link");

    cloneOrCopyItem(source + "/inner/a.txt", home.file("copy.txt"));
    EXPECT_EQ(readText(home.file("copy.txt")), "alpha");

    cloneOrCopyItem(source, home.file("tree"));
    EXPECT_EQ(readText(home.file("tree/inner/a.txt")), "alpha");
    // symLinkTarget gives the absolute path, which shows that the link now names the file in tree
    // and not the one in source.
    EXPECT_EQ(QFile::symLinkTarget(home.file("tree/link")), home.file("tree/inner/a.txt")) << "links stay links";
    struct stat status {};
    ::stat(QFile::encodeName(home.file("tree/inner/a.txt")).constData(), &status);
    // The mask drops the file type bits. 0640 was set on the source because a new file under the
    // common umask 022 would get 0644, so a mode that was not carried over shows.
    EXPECT_EQ(status.st_mode & 0777, 0640);

    writeText(home.file("taken.txt"), "mine");
    // An existing destination is an error and keeps its content; callers that want a free name
    // have to choose one first.
    EXPECT_THROW(cloneOrCopyItem(source + "/inner/a.txt", home.file("taken.txt")), foundation::PirkError);
    EXPECT_EQ(readText(home.file("taken.txt")), "mine");
    EXPECT_THROW(cloneOrCopyItem(home.file("missing"), home.file("x")), foundation::PirkError);
    EXPECT_FALSE(QFile::exists(home.file("x")));
    // Hidden is needed here, as entryList otherwise skips names that start with a dot.
    const QStringList leftovers = QDir(home.path()).entryList({".partial-*"}, QDir::AllEntries | QDir::Hidden);
    EXPECT_TRUE(leftovers.isEmpty()) << leftovers.join(", ").toStdString();
}

// The copy limit counts the bytes copied, not the size a file reports: a file of /proc says it
// is empty and never ends (pagemap once filled a disk), another says empty and holds a little.
TEST(CloneOrCopy, CopiesNoMoreThanTheLimit)
{
    vq::test::TempHome home;
    constexpr qint64 limit = 4096;
    writeText(home.file("exact"), QByteArray(limit, 'e'));
    writeText(home.file("over"), QByteArray(limit + 1, 'o'));
    QDir().mkdir(home.file("out"));
    auto out = [&](const char* name) { return home.file(QStringLiteral("out/") + name); };

    // The limit is inclusive: 4096 bytes pass and 4097 are refused.
    EXPECT_TRUE(copyFileWithin(home.file("exact"), out("exact"), limit));
    EXPECT_EQ(readText(out("exact")), QByteArray(limit, 'e'));
    EXPECT_FALSE(copyFileWithin(home.file("over"), out("over"), limit));
    EXPECT_FALSE(copyFileWithin(QStringLiteral("/proc/self/pagemap"), out("pagemap"), limit));
    EXPECT_TRUE(copyFileWithin(QStringLiteral("/proc/self/status"), out("status"), limit));
    EXPECT_TRUE(readText(out("status")).contains("Name:")) << "a file that reports no size keeps what it holds";
    // entryList sorts by name, so the expected order is fixed; the Hidden flag makes a leftover
    // temporary file show up too.
    EXPECT_EQ(QDir(home.file("out")).entryList(QDir::Files | QDir::Hidden), (QStringList{"exact", "status"}))
        << "a refused copy leaves nothing behind";
}

// A pipe where a poster or a kept thumbnail should be is no picture, and is not waited on.
TEST(StoreFileReads, PipesAreNotReadNorWaitedOn)
{
    vq::test::TempHome home;
    const QUuid id = QUuid::createUuid();
    const shelf::ThumbnailFiles thumbnails(home.path());
    const QString poster = home.file("poster.png");
    // Opening a pipe for reading normally blocks until a writer appears. None ever does here, so a
    // reader that opened it the plain way would hang the test and not just fail it.
    for (const QString& pipe : {thumbnails.path(id, 0), poster}) {
        ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    }
    EXPECT_TRUE(thumbnails.read(id, 0).isNull());
    EXPECT_TRUE(readPosterImage(poster).isNull());
    EXPECT_TRUE(readPosterThumbnail(poster, imageThumbnailPlan(10, 10)).isNull());
    QFile file;
    EXPECT_FALSE(platform::openRegularFile(file, poster));
    // The refused QFile has to stay closed, because the same object is opened again below for the
    // plain file.
    EXPECT_FALSE(file.isOpen());
    writeText(home.file("plain"), "bytes");
    ASSERT_TRUE(platform::openRegularFile(file, home.file("plain")));
    EXPECT_EQ(file.readAll(), "bytes");
}

TEST(AtomicWrite, ReplacesOrKeepsAndLeavesNoTemporaryFile)
{
    vq::test::TempHome home;
    const QString target = home.file("data.json");
    writeFileAtomically(target, "one");
    writeFileAtomically(target, "two");
    EXPECT_EQ(readText(target), "two");
    // With ExistingFile::Keep a present target makes the call throw, while the two calls above
    // replaced it by default.
    EXPECT_THROW(writeFileAtomically(target, "three", 0600, ExistingFile::Keep), foundation::PirkError);
    EXPECT_EQ(readText(target), "two");
    struct stat status {};
    ::stat(QFile::encodeName(target).constData(), &status);
    // The call that named 0600 was refused, so this mode comes from the earlier calls, which left
    // it to the default.
    EXPECT_EQ(status.st_mode & 0777, 0600);
    // Missing parent folders are not created; the write fails.
    EXPECT_THROW(writeFileAtomically(home.file("no/such/folder.json"), "x"), foundation::PirkError);
    EXPECT_EQ(QDir(home.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"data.json"});
}

TEST(FileNames, UuidTextIsStrict)
{
    // Either letter case is read, but only the bare form of 36 characters with its hyphens.
    // Braces, missing hyphens, a digit outside hex (the final G) and trailing text such as
    // "-poster" are each refused.
    EXPECT_TRUE(parseUuidText(u"0a1b2c3d-4e5f-4061-8273-9a8b7c6d5e4f"));
    EXPECT_TRUE(parseUuidText(u"0A1B2C3D-4E5F-4061-8273-9A8B7C6D5E4F"));
    EXPECT_FALSE(parseUuidText(u"{0A1B2C3D-4E5F-4061-8273-9A8B7C6D5E4F}"));
    EXPECT_FALSE(parseUuidText(u"0A1B2C3D4E5F406182739A8B7C6D5E4F"));
    EXPECT_FALSE(parseUuidText(u"0A1B2C3D-4E5F-4061-8273-9A8B7C6D5E4G"));
    EXPECT_FALSE(parseUuidText(u"0A1B2C3D-4E5F-4061-8273-9A8B7C6D5E4F-poster"));
    // Writing gives upper case whatever was read, so one id has one spelling in file names.
    EXPECT_EQ(uuidText(*parseUuidText(u"0a1b2c3d-4e5f-4061-8273-9a8b7c6d5e4f")),
              QStringLiteral("0A1B2C3D-4E5F-4061-8273-9A8B7C6D5E4F"));
}

} // namespace
} // namespace vq::shelf
