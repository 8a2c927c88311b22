#include "StoreFixture.h"

#include "foundation/PirkError.h"
#include "shelf/store/FileSystem.h"
#include "shelf/store/ReferenceDate.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <condition_variable>
#include <mutex>

namespace vq::shelf {
namespace {

using test::idsOf;

using test::filledImage;

class FilmStoreDiscard : public test::StoreFixture {
protected:
    // A store of count images, newest first; ids()[0] is the newest.
    FilmStore& filled(int count)
    {
        FilmStore& store = openStore();
        for (int i = 0; i < count; ++i) {
            store.appendImage(filledImage(6, 6), false, std::nullopt, 100 + i);
        }
        return store;
    }
    QStringList stagingFolders() const { return QDir(folder()).entryList({".discard-*"}, QDir::Dirs | QDir::Hidden); }
};

TEST_F(FilmStoreDiscard, UndoRestoresTheFormerOrder)
{
    FilmStore& store = filled(5);
    const QList<QUuid> before = idsOf(store.records());
    const FilmRecord second = store.records()[1];
    const FilmRecord fourth = store.records()[3];

    EXPECT_EQ(store.discard({second.id, fourth.id, QUuid::createUuid()}), 2);
    EXPECT_EQ(idsOf(store.records()), (QList<QUuid>{before[0], before[2], before[4]}));
    ASSERT_EQ(stagingFolders().size(), 1);
    const QString staging = path(stagingFolders().first());
    store.flushIndex(); // files go once the index that no longer names them is in place
    for (const FilmRecord& record : {second, fourth}) {
        EXPECT_FALSE(QFile::exists(path(record.posterFileName())));
        EXPECT_TRUE(QFile::exists(staging + "/" + record.posterFileName()));
    }
    EXPECT_EQ(store.discarded()->order, before);

    EXPECT_EQ(store.undoDiscard(), 2);
    EXPECT_EQ(idsOf(store.records()), before);
    store.flushIndex(); // the staging folder goes once the restored index is in place
    EXPECT_TRUE(stagingFolders().isEmpty());
    EXPECT_FALSE(store.canUndoDiscard());
    EXPECT_EQ(idsOf(reopen().records()), before);
    EXPECT_EQ(m_store->loadImage(second.id).size(), QSize(6, 6));
}

// Until the index that brings them back is on disk, the staged files are the restored records'
// only safe copy: the staging folder stays until then.
TEST_F(FilmStoreDiscard, UndoKeepsTheStagedFilesUntilTheRestoredIndexIsOnDisk)
{
    FilmStore& store = filled(3);
    const FilmRecord gone = store.records()[1];
    ASSERT_EQ(store.discard({gone.id}), 1);
    store.flushIndex();

    std::mutex mutex;
    std::condition_variable opened;
    bool held = true;
    setFileFaultHook([&](const char* operation, const QString& target) {
        if (QByteArray(operation) == "fsync" && target.endsWith(QStringLiteral("/index.json"))) {
            std::unique_lock lock(mutex);
            opened.wait(lock, [&] { return !held; });
        }
        return 0;
    });
    EXPECT_EQ(store.undoDiscard(), 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(stagingFolders().size(), 1) << "removed while the restored index was still on its way";
    {
        std::lock_guard lock(mutex);
        held = false;
    }
    opened.notify_all();
    store.flushIndex();
    setFileFaultHook({});
    EXPECT_TRUE(stagingFolders().isEmpty());
    EXPECT_TRUE(QFile::exists(path(gone.posterFileName())));
}

// Once the index without them is in place, the staged links are the only names of the
// discarded files: the staging folder reaches the disk before that index does, or a power cut
// could leave the originals swept and the links never written.
TEST_F(FilmStoreDiscard, TheStagingFolderIsFlushedBeforeTheIndexThatDropsTheOriginals)
{
    FilmStore& store = filled(2);
    store.flushIndex();
    std::mutex mutex;
    QStringList flushed;
    setFileFaultHook([&](const char* operation, const QString& target) {
        if (QByteArray(operation) == "fsync") {
            std::lock_guard lock(mutex);
            flushed.append(QDir(folder()).relativeFilePath(target));
        }
        return 0;
    });
    ASSERT_EQ(store.discard({store.records()[0].id}), 1);
    store.waitForIndex();
    setFileFaultHook({});
    ASSERT_EQ(stagingFolders().size(), 1);
    const qsizetype staging = flushed.indexOf(stagingFolders().first());
    ASSERT_GE(staging, 0) << flushed.join(u' ').toStdString();
    EXPECT_LT(staging, flushed.indexOf(QStringLiteral("index.json"))) << flushed.join(u' ').toStdString();
}

TEST_F(FilmStoreDiscard, DiscardingNothingKnownChangesNothing)
{
    FilmStore& store = filled(2);
    EXPECT_EQ(store.discard({QUuid::createUuid()}), 0);
    EXPECT_EQ(store.discard({}), 0);
    EXPECT_TRUE(stagingFolders().isEmpty());
    EXPECT_FALSE(store.canUndoDiscard());
    EXPECT_EQ(store.undoDiscard(), 0);
}

TEST_F(FilmStoreDiscard, RecordsAddedOrEditedSinceTheDiscardAreKept)
{
    FilmStore& store = filled(3);
    const QList<QUuid> before = idsOf(store.records());
    store.discard({before[0], before[2]});
    const QUuid added = store.appendImage(filledImage(6, 6), false, std::nullopt, 50); // older than all three
    store.updateImage(before[1], filledImage(9, 9), std::nullopt);

    EXPECT_EQ(store.undoDiscard(), 2);
    // The order every later opening gives: by date, as an insert places a record.
    EXPECT_EQ(idsOf(store.records()), (QList<QUuid>{before[0], before[1], before[2], added}));
    EXPECT_EQ(store.record(before[1])->revision, 1);
    EXPECT_EQ(store.record(before[1])->width, 9);
    store.flushIndex();
    EXPECT_EQ(idsOf(reopen().records()), (QList<QUuid>{before[0], before[1], before[2], added}));
    FilmStore& again = *m_store;

    // Of equal dates, what was added since the discard stays ahead of what comes back.
    const QUuid twin = again.appendImage(filledImage(6, 6), false, std::nullopt, 100);
    again.discard({before[2]});
    const QUuid sameDate = again.appendImage(filledImage(6, 6), false, std::nullopt, 100);
    EXPECT_EQ(again.undoDiscard(), 1);
    EXPECT_EQ(idsOf(again.records()), (QList<QUuid>{before[0], before[1], sameDate, twin, before[2], added}));
    again.flushIndex();
    EXPECT_EQ(idsOf(reopen().records()), idsOf(m_store->records()));
}

TEST_F(FilmStoreDiscard, UndoIntoAFullStoreKeepsTheFirstTen)
{
    FilmStore& store = filled(4);
    const QList<QUuid> before = idsOf(store.records());
    store.discard({before[1], before[3]});
    for (int i = 0; i < 8; ++i) {
        store.appendImage(filledImage(6, 6), false, std::nullopt, 200 + i);
    }
    ASSERT_EQ(store.records().size(), 10);
    const QList<QUuid> added = idsOf(store.records()).mid(0, 8);
    // The eight added lead; of the former order only before[0] and before[1] still fit.
    EXPECT_EQ(store.undoDiscard(), 1);
    EXPECT_EQ(idsOf(store.records()), added + QList<QUuid>({before[0], before[1]}));
    store.flushIndex(); // files and staging go once the index that no longer names them is in place
    EXPECT_TRUE(stagingFolders().isEmpty());
    EXPECT_EQ(entries().size(), 11);
}

TEST_F(FilmStoreDiscard, OnlyTheLastBatchCanComeBack)
{
    FilmStore& store = filled(3);
    const QList<QUuid> before = idsOf(store.records());
    store.discard({before[0]});
    store.discard({before[1]});
    EXPECT_EQ(stagingFolders().size(), 1);
    EXPECT_EQ(store.undoDiscard(), 1);
    EXPECT_EQ(idsOf(store.records()), (QList<QUuid>{before[1], before[2]}));
    store.flushIndex(); // files go once the index that no longer names them is in place
    EXPECT_FALSE(QFile::exists(path(before[0].toString(QUuid::WithoutBraces).toUpper() + ".png")));
}

TEST_F(FilmStoreDiscard, TheUndoWindowRunsOnTheClock)
{
    FilmStore& store = filled(2);
    store.discard({store.records()[0].id});
    const double deadline = *store.discardUndoExpiresAt();
    EXPECT_DOUBLE_EQ(deadline, referenceDateNow() + 30);

    m_clock->advance(29.5);
    EXPECT_TRUE(store.canUndoDiscard());
    EXPECT_FALSE(store.finalizeExpiredDiscard(deadline - 1));
    m_clock->advance(0.5);
    EXPECT_FALSE(store.canUndoDiscard()) << "false exactly at the deadline";
    EXPECT_TRUE(store.discarded().has_value());
    EXPECT_TRUE(store.finalizeExpiredDiscard(deadline));
    EXPECT_FALSE(store.discarded().has_value());
    EXPECT_FALSE(store.discardUndoExpiresAt().has_value());
    EXPECT_TRUE(stagingFolders().isEmpty());
    EXPECT_FALSE(store.finalizeExpiredDiscard(deadline + 100));
}

TEST_F(FilmStoreDiscard, AFailedDiscardLeavesEverythingInPlace)
{
    FilmStore& store = filled(3);
    const QList<FilmRecord> before = store.records();
    const QStringList filesBefore = entries();
    const char* failures[] = {"mkdir", "link", "write"};
    for (const char* failing : failures) {
        setFileFaultHook(
            [failing](const char* operation, const QString&) { return QByteArray(operation) == failing ? EIO : 0; });
        EXPECT_THROW(store.discard({before[0].id, before[2].id}), foundation::PirkError) << failing;
        EXPECT_EQ(store.records(), before) << failing;
        EXPECT_EQ(entries(), filesBefore) << failing;
        EXPECT_FALSE(store.discarded().has_value()) << failing;
    }
}

TEST_F(FilmStoreDiscard, AFailedUndoKeepsTheBatchForAnotherTry)
{
    FilmStore& store = filled(3);
    const QList<QUuid> before = idsOf(store.records());
    store.discard({before[0], before[2]});
    store.flushIndex(); // the discarded films' files are in the staging folder only
    const QList<FilmRecord> afterDiscard = store.records();
    const QStringList filesAfterDiscard = entries();

    int links = 0;
    setFileFaultHook([&links](const char* operation, const QString&) {
        return QByteArray(operation) == "link" && ++links == 2 ? EMLINK : 0; // the second link back fails
    });
    EXPECT_THROW(store.undoDiscard(), foundation::PirkError);
    EXPECT_EQ(store.records(), afterDiscard);
    EXPECT_EQ(entries(), filesAfterDiscard) << "the first link back was removed again";

    breakIndexWrites();
    EXPECT_THROW(store.undoDiscard(), foundation::PirkError);
    EXPECT_EQ(entries(), filesAfterDiscard);
    EXPECT_TRUE(store.canUndoDiscard());

    setFileFaultHook({});
    EXPECT_EQ(store.undoDiscard(), 2);
    EXPECT_EQ(idsOf(store.records()), before);
}

TEST_F(FilmStoreDiscard, UndoCopesWithFilesAnEarlierSweepLeft)
{
    FilmStore& store = filled(2);
    const QList<QUuid> before = idsOf(store.records());
    setFileFaultHook([](const char* operation, const QString&) { return QByteArray(operation) == "list" ? EIO : 0; });
    EXPECT_EQ(store.discard({before[0]}), 1); // its sweep fails: the poster stays beside its staged link
    setFileFaultHook({});
    EXPECT_EQ(store.undoDiscard(), 1);
    EXPECT_EQ(idsOf(store.records()), before);
}

TEST_F(FilmStoreDiscard, APendingEditIsWrittenBeforeItsRecordIsDiscarded)
{
    FilmStore& store = filled(2);
    const QUuid id = store.records()[0].id;
    store.updateImage(id, filledImage(6, 6, Qt::green), std::nullopt);
    store.discard({id});
    EXPECT_FALSE(store.hasPendingImage(id));
    store.undoDiscard();
    EXPECT_EQ(store.loadImage(id).pixelColor(0, 0), QColor(Qt::green));
}

TEST_F(FilmStoreDiscard, ADiscardIsFinalAfterARestart)
{
    FilmStore& store = filled(2);
    const QUuid gone = store.records()[0].id;
    store.discard({gone});
    FilmStore& reopened = reopen();
    EXPECT_TRUE(stagingFolders().isEmpty());
    EXPECT_FALSE(reopened.canUndoDiscard());
    EXPECT_FALSE(reopened.record(gone));
}

} // namespace
} // namespace vq::shelf
