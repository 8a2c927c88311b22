#include "StoreFixture.h"

#include "shelf/store/FilmIndex.h"
#include "shelf/store/IndexWriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <thread>

namespace vq::shelf {
namespace {

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray state(int serial)
{
    return "state " + QByteArray::number(serial) + ' ' + QByteArray(4000, 'x') + " end";
}

// States handed over quickly land in order: a reader never sees an earlier state after a later
// one, nor a part of one, and the last one stays.
TEST(IndexWriter, StatesLandInOrderAndWhole)
{
    QTemporaryDir dir;
    const QString index = dir.filePath("index.json");
    std::atomic<bool> done{false};
    std::atomic<int> backwards{0}, partial{0};
    std::thread reader([&] {
        int last = -1;
        while (!done) {
            const QByteArray bytes = readFile(index);
            if (bytes.isEmpty()) {
                continue;
            }
            if (!bytes.startsWith("state ") || !bytes.endsWith(" end")) {
                ++partial;
                continue;
            }
            const int serial = bytes.mid(6, bytes.indexOf(' ', 6) - 6).toInt();
            if (serial < last) {
                ++backwards;
            }
            last = serial;
        }
    });
    {
        IndexWriter writer(index);
        for (int i = 0; i < 200; ++i) {
            writer.submit(state(i), {QString::number(i)});
        }
        EXPECT_TRUE(writer.flush());
        EXPECT_EQ(writer.pending(), 0);
        EXPECT_EQ(writer.heldNames(), QSet<QString>{"199"}) << "only the index on disk holds files now";
    }
    done = true;
    reader.join();
    EXPECT_EQ(readFile(index), state(199));
    EXPECT_EQ(backwards, 0);
    EXPECT_EQ(partial, 0);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"index.json"}) << "no temporary left";
}

// Ending the writer puts the newest state in place; one that could not be put in place is
// written once more at the flush, and its files stay held meanwhile.
TEST(IndexWriter, TheQuitFlushWritesTheNewestState)
{
    QTemporaryDir dir;
    const QString index = dir.filePath("index.json");
    {
        IndexWriter writer(index);
        writer.submit(state(1), {"a"});
        writer.submit(state(2), {"b"});
    }
    EXPECT_EQ(readFile(index), state(2));

    // A folder where the index belongs: the rename fails until it goes.
    QFile::remove(index);
    ASSERT_TRUE(QDir().mkpath(index + "/blocker"));
    IndexWriter writer(index);
    writer.submit(state(3), {"c"});
    EXPECT_FALSE(writer.flush());
    EXPECT_TRUE(writer.heldNames().contains("c"));
    ASSERT_TRUE(QDir(index).removeRecursively());
    EXPECT_TRUE(writer.flush());
    EXPECT_EQ(readFile(index), state(3));
    EXPECT_EQ(writer.heldNames(), QSet<QString>{"c"});
}

using FilmStoreIndexFlush = test::StoreFixture;

// A capture stored just before the program ends is there at the next start.
TEST_F(FilmStoreIndexFlush, NothingIsLostAtQuit)
{
    QList<QUuid> ids;
    {
        FilmStore& store = openStore();
        for (int i = 0; i < 12; ++i) {
            ids.prepend(store.appendImage(test::filledImage(4, 4), false, std::nullopt, 100 + i));
        }
        m_store.reset(); // as at quit: no flush asked for
    }
    ids.resize(FilmStore::kCapacity);
    const QList<FilmRecord> onDisk = decodeFilmIndex(readFile(path("index.json")));
    EXPECT_EQ(test::idsOf(onDisk), ids);
    QStringList kept{"index.json"};
    for (const FilmRecord& record : onDisk) {
        kept << record.posterFileName();
    }
    kept.sort();
    reopen();
    EXPECT_EQ(entries(), kept) << "the two evicted captures' files are gone at the next start, nothing else";
}

} // namespace
} // namespace vq::shelf
