/*
 * Tests imports that run in two steps. prepareImport needs only the folder and a resolved item and
 * writes the files under hidden names; adoptImport then turns them into a record of the store. The
 * object returned in between owns the hidden files, so dropping it without adoption removes them.
 * Most checks compare folder listings taken before, between and after these steps.
 */
#include "StoreFixture.h"
#include "foundation/PirkError.h"
#include "foundation/Png.h"
#include "shelf/store/FileSystem.h"

#include <QBuffer>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace vq::shelf::test {
namespace {

// A file that cannot be opened reads as empty bytes, the same as an empty file.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class PreparedImport : public StoreFixture {
protected:
    // source() relies on this folder, since opening a file for writing does not create missing
    // folders.
    void SetUp() override { QDir().mkpath(m_home.file("in")); }
    // Calling this again with the same name replaces the content, which one test uses to change a
    // source after it was read.
    QString source(const QString& name, const QByteArray& bytes) const
    {
        const QString path = m_home.file("in/" + name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return path;
    }
    // An empty path stands for an image without a file behind it, such as pasted pixels.
    static ResolvedShelfImport imageItem(const std::optional<QString>& path, const QImage& image)
    {
        ResolvedShelfImport item;
        item.kind = ResolvedShelfImport::Kind::image;
        item.path = path;
        item.image = image;
        return item;
    }
};

// The source has to be something other than PNG, so that the import keeps two files: the original
// bytes as payload and a PNG poster.
QByteArray jpegOf(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

TEST_F(PreparedImport, FilesWaitHiddenUntilAdoptedThenBecomeTheRecord)
{
    FilmStore& store = openStore();
    const QImage image = filledImage(30, 20, Qt::blue);
    const QString photo = source("Photo.JPG", jpegOf(image));
    const QStringList before = entries();

    auto prepared = FilmStore::prepareImport(store.folder(), imageItem(photo, image));
    // Preparing is a static call that is given only the folder, so the open store knows nothing of
    // the import yet.
    EXPECT_TRUE(store.records().isEmpty());
    for (const QString& name : entries()) {
        EXPECT_TRUE(before.contains(name) || name.startsWith('.'))
            << "only hidden files before adoption: " << name.toStdString();
    }
    store.pruneOrphans(); // another change of the store meanwhile must not sweep them away
    const QUuid id = store.adoptImport(*prepared, 77);
    // Dropped before the files are looked at: once adopted they belong to the store, and the end
    // of the prepared import must not delete them.
    prepared.reset();

    const FilmRecord& record = *store.record(id);
    EXPECT_EQ(record.created, 77);
    EXPECT_EQ(record.originalFileName, "Photo.JPG");
    EXPECT_EQ(readAll(path(record.payloadFileName())), readAll(photo));
    EXPECT_EQ(QImage(path(record.posterFileName())).size(), QSize(30, 20));
    // The folder may have gained exactly the files the record names. The list is sorted because
    // entries() is compared in order.
    QStringList expected = before + record.storedFileNames();
    expected.sort();
    EXPECT_EQ(entries(), expected) << "no temporary left behind";
    for (const QString& name : record.storedFileNames()) {
        struct stat status {};
        ::stat(QFile::encodeName(path(name)).constData(), &status);
        EXPECT_EQ(status.st_mode & 0777, 0600) << name.toStdString();
    }
    EXPECT_EQ(reopen().records().size(), 1);
}

TEST_F(PreparedImport, AnUprightPngKeepsTheBytesThatWereDecoded)
{
    FilmStore& store = openStore();
    const QImage image = filledImage(8, 8, Qt::green);
    const QByteArray decoded = foundation::pngData(image);
    ResolvedShelfImport item = imageItem(source("shot.png", decoded), image);
    // uprightPng carries the very bytes that image was decoded from, so the import need not read
    // the file again.
    item.uprightPng = decoded;
    source("shot.png", foundation::pngData(filledImage(9, 9, Qt::red))); // replaced after it was read
    const auto prepared = FilmStore::prepareImport(store.folder(), item);
    const FilmRecord& record = *store.record(store.adoptImport(*prepared, 1));
    // The poster holds the 8 by 8 bytes although the file at the path is 9 by 9 by now; otherwise
    // the record's size and its poster would disagree.
    EXPECT_EQ(readAll(path(record.posterFileName())), decoded);
    EXPECT_EQ(record.width, 8);

    // With neither a path nor PNG bytes, the poster is encoded from the image and is the only file
    // stored, yet the record still counts as imported.
    const auto pasted = FilmStore::prepareImport(store.folder(), imageItem(std::nullopt, image));
    const FilmRecord& bytesRecord = *store.record(store.adoptImport(*pasted, 2));
    EXPECT_EQ(bytesRecord.storedFileNames(), QStringList{bytesRecord.posterFileName()});
    EXPECT_EQ(bytesRecord.imported, true);
}

TEST_F(PreparedImport, NothingStaysWhenDroppedOrRefused)
{
    FilmStore& store = openStore();
    const QImage image = filledImage(10, 10);
    const QString photo = source("a.jpg", jpegOf(image));
    const QStringList before = entries();

    // The result is not kept, so it is destroyed at the end of this statement and takes its files
    // along.
    FilmStore::prepareImport(store.folder(), imageItem(photo, image)); // a stale import's result
    EXPECT_EQ(entries(), before);

    auto prepared = FilmStore::prepareImport(store.folder(), imageItem(photo, image));
    // Broken only after preparing, so that the files exist and the failure falls into the
    // adoption.
    breakIndexWrites();
    EXPECT_THROW(store.adoptImport(*prepared, 1), foundation::PirkError);
    // The listing is compared after this reset, because until then the prepared import may still
    // hold its files.
    prepared.reset();
    EXPECT_EQ(entries(), before);
    EXPECT_TRUE(store.records().isEmpty());

    // Cleared so that the missing source is the only possible cause of the next exception.
    setFileFaultHook({});
    EXPECT_THROW(FilmStore::prepareImport(store.folder(), imageItem(m_home.file("in/missing.jpg"), image)),
                 foundation::PirkError);
    EXPECT_EQ(entries(), before) << "a payload that cannot be copied takes the poster with it";
}

TEST_F(PreparedImport, VideosAndFilesArePreparedTheSameWay)
{
    FilmStore& store = openStore();
    const QStringList before = entries();
    ResolvedShelfImport file;
    file.kind = ResolvedShelfImport::Kind::file;
    file.path = source("notes.txt", "text");
    file.poster = {filledImage(48, 32, Qt::gray), 240, 168, false, 4, QDateTime::currentDateTime()};
    ResolvedShelfImport video;
    video.kind = ResolvedShelfImport::Kind::video;
    video.path = source("clip.mp4", "video bytes");
    video.media = {filledImage(64, 36, Qt::blue), 1920, 1080, 12.5, QDateTime::currentDateTime()};
    // Both are prepared before either is adopted: two sets of hidden files share the folder, and
    // adopting the first must leave the second usable.
    const auto preparedFile = FilmStore::prepareImport(store.folder(), file);
    const auto preparedVideo = FilmStore::prepareImport(store.folder(), video);
    for (const QString& name : entries()) {
        EXPECT_TRUE(before.contains(name) || name.startsWith('.')) << name.toStdString();
    }
    // Kept as copies, since the second adoption changes the store's list of records.
    const FilmRecord fileRecord = *store.record(store.adoptImport(*preparedFile, 1));
    const FilmRecord videoRecord = *store.record(store.adoptImport(*preparedVideo, 2));
    EXPECT_EQ(fileRecord.mediaKind, "file");
    EXPECT_EQ(readAll(path(fileRecord.payloadFileName())), "text");
    EXPECT_EQ(videoRecord.mediaKind, "video");
    EXPECT_EQ(readAll(path(videoRecord.payloadFileName())), "video bytes");
    // The duration comes from the resolved media data; the source is plain text bytes that no
    // decoder could have measured.
    EXPECT_EQ(videoRecord.duration, 12.5);
}

} // namespace
} // namespace vq::shelf::test
