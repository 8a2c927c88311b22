/*
 * Checks that a copy keeps its bytes when source and destination sit on different file systems,
 * and that awkward names and links survive it. Files are written under a temporary home, copied to
 * a temporary folder in /dev/shm and back, then read again and compared. The last test is about
 * something else: the index text written for a record whose duration is not finite.
 */
#include "shelf/store/CloneOrCopy.h"
#include "shelf/store/FilmIndex.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

namespace vq::shelf {
namespace {

QByteArray readAll(const QString& path)
{
    // An unreadable file gives an empty array, so a missing copy fails the comparison with its
    // non-empty content.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // Leaves only this helper on failure; the calling test runs on with the failure recorded.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray patternBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i) {
        // Keeps the low eight bits of i * 7919 / 8, so neighbouring bytes differ: 0, 221, 187 for
        // the first three.
        bytes[i] = static_cast<char>((i * 7919) >> 3);
    }
    return bytes;
}

// The home lives on the disk's file system; /dev/shm is a tmpfs: copies between them cross
// file systems, where copy_file_range refuses.
TEST(CloneOrCopyAcrossFileSystems, CopiesFilesAndFoldersBothWays)
{
    vq::test::TempHome home;
    QTemporaryDir shm(QStringLiteral("/dev/shm/vq-copy-XXXXXX"));
    ASSERT_TRUE(shm.isValid());
    // 3145745 bytes, an odd size, so a copy done in even-sized blocks has to end on a partial one.
    const QByteArray big = patternBytes(3 * 1024 * 1024 + 17);
    writeAll(home.file("big.bin"), big);
    QDir().mkpath(home.file("tree/inner"));
    writeAll(home.file("tree/inner/a.txt"), "alpha");

    cloneOrCopyItem(home.file("big.bin"), shm.filePath("big.bin"));
    EXPECT_EQ(readAll(shm.filePath("big.bin")), big);
    cloneOrCopyItem(shm.filePath("big.bin"), home.file("back.bin"));
    EXPECT_EQ(readAll(home.file("back.bin")), big);
    cloneOrCopyItem(home.file("tree"), shm.filePath("tree"));
    EXPECT_EQ(readAll(shm.filePath("tree/inner/a.txt")), "alpha");
    EXPECT_TRUE(QDir(shm.path()).entryList({".partial-*"}, QDir::AllEntries | QDir::Hidden).isEmpty());
}

TEST(CloneOrCopyAcrossFileSystems, NamesNearTheLimitAndLinkedSources)
{
    vq::test::TempHome home;
    writeAll(home.file("source.txt"), "payload");
    // 250 bytes: 80 Chinese characters of three bytes each plus ".png" and six ASCII letters.
    const QString longName = QString(80, QChar(0x56FE)) + QStringLiteral("abcdef.png");
    // Putting ".partial-" before this name would make 259 bytes, past the 255 that common Linux
    // file systems allow.
    ASSERT_EQ(longName.toUtf8().size(), 250);
    cloneOrCopyItem(home.file("source.txt"), home.file(longName));
    EXPECT_EQ(readAll(home.file(longName)), "payload");

    // A link handed over is copied as the file it names, not as a link that may dangle later.
    ASSERT_TRUE(QFile::link(home.file("source.txt"), home.file("link.txt")));
    cloneOrCopyItem(home.file("link.txt"), home.file("copy.txt"));
    EXPECT_FALSE(QFileInfo(home.file("copy.txt")).isSymLink());
    // With the source gone, a copy that were still a link would read as empty.
    QFile::remove(home.file("source.txt"));
    EXPECT_EQ(readAll(home.file("copy.txt")), "payload");
}

TEST(FilmIndexDuration, NonFiniteDurationIsLeftOutNotNull)
{
    for (double value : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        FilmRecord record;
        record.id = QUuid::createUuid();
        record.mediaKind = QStringLiteral("video");
        record.duration = value;
        // JSON has no NaN or infinity, and nlohmann writes them as null, so the key itself has to
        // go. The random id cannot match either word by chance, being hex digits and hyphens.
        const QByteArray index = encodeFilmIndex({record});
        EXPECT_FALSE(index.contains("duration")) << index.constData();
        EXPECT_FALSE(index.contains("null")) << index.constData();
    }
}

} // namespace
} // namespace vq::shelf
