/*
 * Follows items out of the store by its two ways: save() and saveAll() write into a folder the
 * user keeps, while exportURL() hands out a path for use elsewhere. Each test puts an item in,
 * sends it out and checks the path returned, the content and the permissions. The record remembers
 * where and at which revision it was saved, and that decides whether a later save writes again.
 * Items held by reference, names already taken and items that are gone are covered too.
 */
#include "StoreFixture.h"
#include "foundation/PirkError.h"
#include "foundation/Png.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace vq::shelf::test {
namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// When stat() fails the zeroed status gives mode 0, which matches none of the modes expected
// below.
int modeOf(const QString& path)
{
    struct stat status {};
    ::stat(QFile::encodeName(path).constData(), &status);
    return status.st_mode & 0777;
}

class StoreSaving : public StoreFixture {
protected:
    void SetUp() override
    {
        QDir().mkpath(m_home.file("in"));
        QDir().mkpath(m_home.file("Pictures"));
    }
    QString in(const QString& name) const { return m_home.file("in/" + name); }
    QString pictures() const { return m_home.file("Pictures"); }
    // The folder flag and the poster size are fixed by the caller or set to 0, as these tests look
    // at the saved content and not at the poster.
    poster::Output output(bool folder) const
    {
        return {filledImage(8, 8), 240, 168, folder, 0, QDateTime::currentDateTime()};
    }
};

TEST_F(StoreSaving, CapturesAreSavedOncePerRevision)
{
    FilmStore& store = openStore();
    const QUuid id = store.appendImage(filledImage(20, 10), false, std::nullopt, 10);
    const QString first = store.save(id, pictures());
    EXPECT_TRUE(QFileInfo(first).fileName().startsWith("Vorquell_"));
    EXPECT_TRUE(first.endsWith(".png"));
    EXPECT_EQ(modeOf(first), 0600);
    EXPECT_EQ(store.save(id, pictures()), first) << "already saved there: nothing is written";
    // Hidden files are counted too, so a leftover working file would also make this more than one.
    EXPECT_EQ(QDir(pictures()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    // A changed image is a new revision, so the next save writes a second file and leaves the
    // first in place.
    store.updateImage(id, filledImage(20, 10, Qt::green), std::nullopt);
    const QString second = store.save(id, pictures());
    EXPECT_NE(second, first);
    EXPECT_TRUE(QFile::exists(first));
    EXPECT_EQ(QDir(pictures()).entryList({".vorquell-saving-*"}, QDir::Files | QDir::Hidden).size(), 0);
}

TEST_F(StoreSaving, NamesAreMadeFreeAndKeptInsideTheFolder)
{
    FilmStore& store = openStore();
    writeAll(in("report.pdf"), "%PDF");
    // With "report.pdf" and "report-2.pdf" both taken, the first free name is "report-3.pdf".
    writeAll(pictures() + "/report.pdf", "other");
    writeAll(pictures() + "/report-2.pdf", "other");
    const QUuid id = store.importFile(in("report.pdf"), output(false), false);
    const QString saved = store.save(id, pictures());
    EXPECT_EQ(QFileInfo(saved).fileName(), "report-3.pdf");
    EXPECT_EQ(readAll(saved), "%PDF");

    // A name read back from the index that would climb out of the folder is refused.
    FilmRecord evil = *store.record(id);
    evil.originalFileName = QStringLiteral("../../escaped.pdf");
    // Without a saved revision and path, save() cannot answer with an earlier copy and has to
    // build a target from the bad name.
    evil.savedRevision.reset();
    evil.savedFilePath.reset();
    writeIndex({evil});
    FilmStore& reopened = reopen();
    EXPECT_THROW(reopened.save(evil.id, pictures()), foundation::PirkError);
    EXPECT_THROW(reopened.exportURL(evil.id), foundation::PirkError);
    EXPECT_FALSE(QFile::exists(m_home.file("escaped.pdf")));
}

TEST_F(StoreSaving, ItemsHeldByReference)
{
    FilmStore& store = openStore();
    QDir().mkpath(pictures() + "/Album");
    writeAll(pictures() + "/Album/x.txt", "x");
    const QUuid inPlace = store.importFile(pictures() + "/Album", output(true), true);
    // The album already lies directly in the target folder, so its own path is returned and
    // recorded as the saved one.
    EXPECT_EQ(store.save(inPlace, pictures()), pictures() + "/Album");
    EXPECT_EQ(store.record(inPlace)->savedFilePath, pictures() + "/Album");
    // A different target does need a copy, and it takes the folder's content along.
    const QString elsewhere = store.save(inPlace, m_home.file("Elsewhere"));
    EXPECT_EQ(readAll(elsewhere + "/x.txt"), "x");
    EXPECT_EQ(store.exportURL(inPlace), pictures() + "/Album") << "handed out as the source itself";

    writeAll(in("gone.txt"), "soon gone");
    const QUuid gone = store.importFile(in("gone.txt"), output(false), true);
    // Removed only after the import, so the record stays while the file it refers to is missing.
    QFile::remove(in("gone.txt"));
    EXPECT_FALSE(store.payloadURL(gone));
    const FilmStore::SaveAllOutcome all = store.saveAll(m_home.file("All"));
    // One failing item does not stop the rest: the album is saved and counted, and the missing
    // file is listed by id.
    EXPECT_EQ(all.failed, QList<QUuid>{gone});
    EXPECT_EQ(all.newlySaved, 1);
    try {
        store.exportURL(gone);
        // Reached only if nothing was thrown. The try block stands in for EXPECT_THROW because the
        // message is checked as well.
        ADD_FAILURE();
    } catch (const foundation::PirkError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("原文件已移动或删除"));
    }
}

TEST_F(StoreSaving, HandOutCopiesAcrossFileSystems)
{
    FilmStore& store = openStore();
    const QUuid capture = store.appendImage(filledImage(6, 6), false, std::nullopt, 10);
    const QString one = store.exportURL(capture);
    const QString two = store.exportURL(capture);
    // Each hand-out gets its own path, even for the same unchanged item.
    EXPECT_NE(one, two);
    EXPECT_EQ(modeOf(one), 0600);
    EXPECT_TRUE(one.contains("/Vorquell-Drag-Exports/Vorquell-"));

    // The data folder and a tmpfs are different file systems: the copy must still be made.
    QTemporaryDir shm(QStringLiteral("/dev/shm/vq-out-XXXXXX"));
    writeAll(in("Quarterly figures.xlsx"), "sheet");
    const QUuid sheet = store.importFile(in("Quarterly figures.xlsx"), output(false), false);
    // The second argument replaces the default place for hand-outs, here with a folder on the
    // tmpfs.
    const QString handed = store.exportURL(sheet, shm.path());
    EXPECT_EQ(QFileInfo(handed).fileName(), "Quarterly figures.xlsx");
    EXPECT_EQ(readAll(handed), "sheet");
    // The copy keeps its plain file name, and the folder around it is closed to other users.
    EXPECT_EQ(modeOf(QFileInfo(handed).absolutePath()), 0700);

    // Once the record is removed both calls throw, each with its own message; the one from save()
    // also points to saving from the preview.
    store.remove(capture);
    try {
        store.exportURL(capture);
        ADD_FAILURE();
    } catch (const foundation::PirkError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("这张胶片已丢弃"));
    }
    try {
        store.save(capture, pictures());
        ADD_FAILURE();
    } catch (const foundation::PirkError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("这张胶片已丢弃，可在预览中另存为"));
    }
}

} // namespace
} // namespace vq::shelf::test
