/*
 * Brings images, plain files, folders, videos and recordings into a film store and checks both the
 * record made and the bytes on disk. Each test writes its sources under "in", passes them to an
 * import call and looks up the record by the id that comes back. An item's bytes either go into
 * the store folder or stay where they are, with externalSourcePath naming the place. The last two
 * tests make file operations fail, to tell a failure that undoes the import from one that it
 * survives.
 */
#include "StoreFixture.h"
#include "foundation/PirkError.h"
#include "foundation/Png.h"
#include "shelf/store/CloneOrCopy.h"
#include "shelf/store/FileSystem.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace vq::shelf::test {
namespace {

// Gives empty bytes when the file cannot be opened, so a comparison with real content fails
// without a separate check for existence.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A failed ASSERT leaves only this helper; the calling test carries on and is still marked as
    // failed.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A file of the given size that takes no room on disk.
void sparseFile(const QString& path, qint64 size)
{
    // The file must exist before truncate() can lengthen it. The added length is a hole that reads
    // as zeros, so even a file beyond the copy limit costs almost no space or time.
    writeAll(path, {});
    ASSERT_EQ(::truncate(QFile::encodeName(path).constData(), size), 0);
}

// The size is only what the poster claims; nothing here compares it with the file being imported,
// so callers pass the matching number themselves.
poster::Output posterOutput(bool folder, qint64 size)
{
    return {filledImage(48, 32, Qt::gray), 240, 168, folder, size, QDateTime::currentDateTime()};
}

RecordingShelfMedia media()
{
    return {filledImage(64, 36, Qt::blue), 1920, 1080, 12.5, QDateTime::fromSecsSinceEpoch(1'700'000'000)};
}

class StoreImports : public StoreFixture {
protected:
    QString source(const QString& name) const { return m_home.file("in/" + name); }
    void SetUp() override { QDir().mkpath(m_home.file("in")); }
};

TEST_F(StoreImports, ImageFilesKeepTheirBytes)
{
    FilmStore& store = openStore();
    const QImage image = filledImage(30, 20);
    const QByteArray png = foundation::pngData(image);
    writeAll(source("shot.png"), png);
    const QUuid pngId = store.importImageFile(source("shot.png"), image, 50);
    // Held by reference and used only until the next import, which changes the store's list of
    // records.
    const FilmRecord& pngRecord = *store.record(pngId);
    EXPECT_EQ(pngRecord.storedFileNames(), QStringList{pngRecord.idText() + ".png"});
    EXPECT_EQ(readAll(path(pngRecord.posterFileName())), png) << "an unturned PNG is stored as it is";
    EXPECT_EQ(pngRecord.originalFileName, "shot.png");
    // The PNG itself serves as the poster, so there is one stored file and no payload extension.
    EXPECT_FALSE(pngRecord.payloadExtension);
    EXPECT_EQ(pngRecord.imported, true);

    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    // The capitals matter: the stored payload name ends in ".jpeg", so the extension is lowered on
    // the way in, while the bytes stay as they were.
    writeAll(source("Photo.JPEG"), jpeg);
    const QUuid jpegId = store.importImageFile(source("Photo.JPEG"), image, 60);
    const FilmRecord& jpegRecord = *store.record(jpegId);
    EXPECT_TRUE(jpegRecord.hasSeparatePayload());
    EXPECT_EQ(jpegRecord.payloadFileName(), jpegRecord.idText() + ".jpeg");
    EXPECT_EQ(readAll(path(jpegRecord.payloadFileName())), jpeg);
    for (const QString& name : jpegRecord.storedFileNames()) {
        // Both the poster and the payload must be readable and writable by the owner alone. The
        // mask drops the file type bits that st_mode also carries.
        struct stat status {};
        ::stat(QFile::encodeName(path(name)).constData(), &status);
        EXPECT_EQ(status.st_mode & 0777, 0600) << name.toStdString();
    }
}

TEST_F(StoreImports, FilesFoldersAndTheCopyLimit)
{
    FilmStore& store = openStore();
    QDir().mkpath(source("Folder A"));
    const QUuid folderId = store.importFile(source("Folder A"), posterOutput(true, 0), true);
    // Copied out of the store, so the imports that follow cannot disturb the record under test.
    const FilmRecord folder = *store.record(folderId);
    EXPECT_EQ(folder.mediaKind, "folder");
    EXPECT_EQ(folder.externalSourcePath, source("Folder A"));
    // The single stored file is the poster; the folder's content stays at its source.
    EXPECT_EQ(folder.storedFileNames().size(), 1);
    EXPECT_EQ(folder.fileSizeBytes, 0);

    // The content is not a real PNG, which shows that importFile takes the bytes as they are. As
    // the payload already claims the name ending in ".png", the poster moves to "-poster.png";
    // otherwise the two would collide.
    writeAll(source("picture.png"), "png as a file");
    const QUuid pngFileId = store.importFile(source("picture.png"), posterOutput(false, 13), false);
    const FilmRecord pngFile = *store.record(pngFileId);
    EXPECT_EQ(pngFile.payloadFileName(), pngFile.idText() + ".png");
    EXPECT_EQ(pngFile.posterFileName(), pngFile.idText() + "-poster.png");
    EXPECT_EQ(readAll(path(pngFile.payloadFileName())), "png as a file");

    // Where the file system cannot clone, a file over the limit is held by reference.
    writeAll(source("probe"), "x");
    // A clone shares its blocks with the source, so size does not matter where cloning works.
    // GTEST_SKIP returns from the test, so everything below runs only where it does not.
    if (tryCloneFile(source("probe"), source("probe-clone"))) {
        GTEST_SKIP() << "this file system clones; the copy limit does not apply";
    }
    // One byte over the limit is the smallest size that has to be held by reference.
    sparseFile(source("huge.bin"), FilmStore::kCopyLimit + 1);
    const FilmRecord huge =
        *store.record(store.importFile(source("huge.bin"), posterOutput(false, FilmStore::kCopyLimit + 1), false));
    EXPECT_EQ(huge.externalSourcePath, source("huge.bin"));
    EXPECT_FALSE(huge.payloadExtension);
    sparseFile(source("movie.mkv"), FilmStore::kCopyLimit + 1);
    const FilmRecord video = *store.record(store.importVideoFile(source("movie.mkv"), media()));
    EXPECT_EQ(video.externalSourcePath, source("movie.mkv"));
    EXPECT_FALSE(video.payloadExtension);
    EXPECT_EQ(video.fileSizeBytes, FilmStore::kCopyLimit + 1);
    EXPECT_EQ(video.duration, 12.5);
    // Far below the limit, so this video is copied in and no outside path is recorded; ".MOV"
    // becomes ".mov" in the stored name.
    writeAll(source("clip.MOV"), "small video");
    const FilmRecord clip = *store.record(store.importVideoFile(source("clip.MOV"), media()));
    EXPECT_EQ(readAll(path(clip.idText() + ".mov")), "small video");
    EXPECT_FALSE(clip.externalSourcePath);
}

TEST_F(StoreImports, RecordingsAreMovedInOrCopied)
{
    FilmStore& store = openStore();
    writeAll(source("saved.mp4"), "recording");
    writeAll(source("temporary.mp4"), "recording");
    // The last argument is a file the store may take for itself, so it is gone afterwards. The
    // first is the user's saved file, which is recorded as the saved copy of revision 0.
    const FilmRecord moved =
        *store.record(store.appendRecording(source("saved.mp4"), media(), source("temporary.mp4")));
    EXPECT_FALSE(QFile::exists(source("temporary.mp4")));
    EXPECT_EQ(readAll(path(moved.payloadFileName())), "recording");
    EXPECT_EQ(moved.savedFilePath, source("saved.mp4"));
    EXPECT_EQ(moved.savedRevision, 0);
    // With no file to take over, the saved one is the source and has to survive, so it is copied.
    const FilmRecord copied = *store.record(store.appendRecording(source("saved.mp4"), media()));
    EXPECT_TRUE(QFile::exists(source("saved.mp4")));
    EXPECT_EQ(readAll(path(copied.payloadFileName())), "recording");

    // A recording waiting on another file system (the runtime folder is often a tmpfs).
    QTemporaryDir shm(QStringLiteral("/dev/shm/vq-rec-XXXXXX"));
    writeAll(shm.filePath("take.mp4"), "from tmpfs");
    // rename() cannot cross file systems, so the content has to be copied and the source deleted
    // afterwards. Seen from outside, the result is the same as for a move.
    const FilmRecord crossed =
        *store.record(store.appendRecording(source("saved.mp4"), media(), shm.filePath("take.mp4")));
    EXPECT_EQ(readAll(path(crossed.payloadFileName())), "from tmpfs");
    EXPECT_FALSE(QFile::exists(shm.filePath("take.mp4")));
}

TEST_F(StoreImports, AFailedIndexWriteLeavesTheFolderAsItWas)
{
    FilmStore& store = openStore();
    const QImage image = filledImage(10, 10);
    writeAll(source("a.jpg"), "jpeg bytes");
    writeAll(source("b.txt"), "text");
    writeAll(source("c.mp4"), "video");
    // Taken after opening, so that whatever the store creates on opening is part of the
    // comparison, and before index writes are broken.
    const QStringList before = entries();
    breakIndexWrites();
    EXPECT_THROW(store.importImageFile(source("a.jpg"), image, 1), foundation::PirkError);
    EXPECT_THROW(store.importFile(source("b.txt"), posterOutput(false, 4), false), foundation::PirkError);
    EXPECT_THROW(store.importVideoFile(source("c.mp4"), media()), foundation::PirkError);
    // The same path is given as the saved file and as the one to move in, so losing it would lose
    // the user's only copy.
    EXPECT_THROW(store.appendRecording(source("c.mp4"), media(), source("c.mp4")), foundation::PirkError);
    EXPECT_EQ(entries(), before);
    EXPECT_TRUE(store.records().isEmpty());
    EXPECT_EQ(readAll(source("c.mp4")), "video") << "a recording to move in is handed back, not deleted";
}

TEST_F(StoreImports, AFailedOrphanSweepDoesNotFailTheAdd)
{
    FilmStore& store = openStore();
    writeAll(source("a.png"), foundation::pngData(filledImage(4, 4)));
    // The hook returns an errno value to make an operation fail and 0 to let it proceed. It is set
    // after opening, so only the import meets the failing "list".
    setFileFaultHook([](const char* operation, const QString&) { return QByteArray(operation) == "list" ? EIO : 0; });
    QUuid id;
    EXPECT_NO_THROW(id = store.importImageFile(source("a.png"), filledImage(4, 4), 1));
    // If the import threw, id would still be null and this lookup would fail as well.
    EXPECT_NE(store.record(id), nullptr);
}

} // namespace
} // namespace vq::shelf::test
