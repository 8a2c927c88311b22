/*
 * Follows films on their way into the store, either as a finished record through insert or as
 * pixels through appendImage, which writes a poster first. Both place the record by date, newest
 * first, evict the oldest beyond ten and leave their result in lastAppendOutcome. The index write
 * decides whether an addition counts: if it fails, records, outcome and files are as before,
 * whereas a failed sweep afterwards only leaves files lying. Evicted files go after the index that
 * no longer names them is in place, so a test calls flushIndex before it expects them gone.
 */
#include "StoreFixture.h"

#include "foundation/Png.h"
#include "foundation/Localized.h"
#include "foundation/PirkError.h"
#include "shelf/store/FileSystem.h"

#include <QFile>

#include <sys/stat.h>

namespace vq::shelf {
namespace {

using test::idsOf;

using FilmStoreInsert = test::StoreFixture;
using test::filledImage;

// No poster is written for this record, and insert takes it all the same. Tests that reopen the
// store use records with files instead.
FilmRecord bareRecord(double created)
{
    FilmRecord record;
    record.id = QUuid::createUuid();
    record.created = created;
    record.width = 1;
    record.height = 1;
    return record;
}

TEST_F(FilmStoreInsert, CountsEvictionsAndReachingCapacity)
{
    FilmStore& store = openStore();
    for (int i = 0; i < 8; ++i) {
        const auto outcome = store.insert(bareRecord(i));
        EXPECT_EQ(outcome.evictedCount, 0);
        EXPECT_FALSE(outcome.reachedCapacity);
    }
    const FilmRecord ninth = bareRecord(8);
    EXPECT_EQ(store.insert(ninth), (FilmStore::AppendOutcome{ninth.id, 0, false}));
    // reachedCapacity marks the step from nine records to ten, not a full store: the insert of
    // ancient below also ends with ten records but reports false, with one eviction.
    const FilmRecord tenth = bareRecord(9);
    EXPECT_EQ(store.insert(tenth), (FilmStore::AppendOutcome{tenth.id, 0, true}));
    EXPECT_EQ(store.lastAppendOutcome(), (FilmStore::AppendOutcome{tenth.id, 0, true}));

    // Taken as a copy because the next insert evicts this record, the one created at 0.
    const FilmRecord oldest = store.records().last();
    // Older than every kept record: it stays (last), and the former oldest goes.
    const FilmRecord ancient = bareRecord(-50);
    EXPECT_EQ(store.insert(ancient), (FilmStore::AppendOutcome{ancient.id, 1, false}));
    EXPECT_EQ(store.records().size(), 10);
    EXPECT_EQ(store.records().last().id, ancient.id);
    EXPECT_FALSE(store.record(oldest.id));
}

TEST_F(FilmStoreInsert, KeepsNewestFirstWithTheLaterOfEqualDatesInFront)
{
    FilmStore& store = openStore();
    // The dates make the inserts land at the front, in the middle and on a tie: a; then b, a; then
    // b, c, a, as c goes ahead of a with the same date 10; then b, d, c, a.
    const FilmRecord a = writeImageRecord(1, 1, 10);
    const FilmRecord b = writeImageRecord(1, 1, 30);
    const FilmRecord c = writeImageRecord(1, 1, 10);
    const FilmRecord d = writeImageRecord(1, 1, 20);
    for (const FilmRecord& record : {a, b, c, d}) {
        store.insert(record);
    }
    const QList<QUuid> order = idsOf(store.records());
    EXPECT_EQ(order, (QList<QUuid>{b.id, d.id, c.id, a.id}));
    // The dates of c and a cannot tell which came later, so this also checks that their order
    // survives the index.
    EXPECT_EQ(idsOf(reopen().records()), order);
}

TEST_F(FilmStoreInsert, AppendImageStoresThePosterAndTheRecord)
{
    FilmStore& store = openStore();
    const QImage capture = filledImage(64, 48, Qt::blue);
    const QUuid capturedId = store.appendImage(capture, false, std::nullopt, 123.5);
    // The first append leaves the encoding to the store; this one hands over its own PNG bytes,
    // which must arrive in the poster file unchanged.
    const QByteArray handedPng = foundation::pngData(filledImage(8, 8, Qt::green));
    const QUuid pastedId = store.appendImage(filledImage(8, 8, Qt::green), true, handedPng, 200);

    ASSERT_EQ(idsOf(store.records()), (QList<QUuid>{pastedId, capturedId}));
    const FilmRecord captured = store.records()[1]; // a copy: reopening destroys the store's records
    EXPECT_EQ(captured.created, 123.5);
    EXPECT_EQ(captured.width, 64);
    EXPECT_EQ(captured.height, 48);
    // An import flag of false is stored as absent, true as true.
    EXPECT_FALSE(captured.imported.has_value());
    EXPECT_EQ(store.records()[0].imported, true);

    QFile handed(path(store.records()[0].posterFileName()));
    handed.open(QIODevice::ReadOnly);
    EXPECT_EQ(handed.readAll(), handedPng) << "given PNG data is stored as it is";
    struct stat status {};
    ::stat(QFile::encodeName(path(captured.posterFileName())).constData(), &status);
    // Posters are readable and writable for their owner only.
    EXPECT_EQ(status.st_mode & 0777, 0600);

    FilmStore& reopened = reopen();
    EXPECT_EQ(reopened.records()[1], captured);
    EXPECT_EQ(reopened.loadImage(capturedId).pixelColor(5, 5), QColor(Qt::blue));
}

TEST_F(FilmStoreInsert, EvictedFilesGoWithTheNextAppend)
{
    FilmStore& store = openStore();
    // Dates 0 to 9 fill the store exactly, so the append dated 50 is the eleventh and pushes out
    // the film dated 0.
    for (int i = 0; i < 10; ++i) {
        store.appendImage(filledImage(4, 4), false, std::nullopt, i);
    }
    const FilmRecord oldest = store.records().last();
    ASSERT_TRUE(QFile::exists(path(oldest.posterFileName())));
    store.appendImage(filledImage(4, 4), false, std::nullopt, 50);
    EXPECT_EQ(store.lastAppendOutcome()->evictedCount, 1);
    store.flushIndex(); // files go once the index that no longer names them is in place
    EXPECT_FALSE(QFile::exists(path(oldest.posterFileName())));
    EXPECT_EQ(entries().size(), 11); // ten posters and the index
}

TEST_F(FilmStoreInsert, AFailedIndexWriteChangesNothing)
{
    FilmStore& store = openStore();
    store.appendImage(filledImage(4, 4), false, std::nullopt, 1);
    const QList<FilmRecord> before = store.records();
    // The outcome of the first, successful append; the two failures below must not replace it.
    const auto outcomeBefore = store.lastAppendOutcome();
    const QStringList filesBefore = entries();

    breakIndexWrites();
    // The poster is on disk before the index write fails, so appendImage has a file to take back,
    // while insert only has its record to undo.
    EXPECT_THROW(store.appendImage(filledImage(4, 4), false, std::nullopt, 2), foundation::PirkError);
    EXPECT_THROW(store.insert(bareRecord(3)), foundation::PirkError);
    EXPECT_EQ(store.records(), before);
    EXPECT_EQ(store.lastAppendOutcome(), outcomeBefore);
    EXPECT_EQ(entries(), filesBefore) << "the poster written for the append is deleted again";
}

TEST_F(FilmStoreInsert, AFailedSweepDoesNotFailAStoredAppend)
{
    FilmStore& store = openStore();
    for (int i = 0; i < 10; ++i) {
        store.appendImage(filledImage(4, 4), false, std::nullopt, i);
    }
    const FilmRecord oldest = store.records().last();
    // The sweep has to list the folder to find files that no record names. Failing just that
    // leaves the poster and index writes intact, so the append itself is complete.
    setFileFaultHook([](const char* operation, const QString&) { return QByteArray(operation) == "list" ? EIO : 0; });
    QUuid id;
    EXPECT_NO_THROW(id = store.appendImage(filledImage(4, 4), false, std::nullopt, 99));
    EXPECT_EQ(store.records().first().id, id);
    setFileFaultHook({});
    EXPECT_TRUE(QFile::exists(path(oldest.posterFileName()))) << "left for the next sweep";
    // Opening the store sweeps as well, and with the hook cleared the listing works again, so the
    // evicted poster goes now.
    EXPECT_EQ(idsOf(reopen().records()).first(), id);
    EXPECT_FALSE(QFile::exists(path(oldest.posterFileName())));
}

TEST_F(FilmStoreInsert, EncodingFailureIsTheFoundationsError)
{
    FilmStore& store = openStore();
    try {
        store.appendImage(QImage(), false, std::nullopt, 1);
        FAIL() << "a null image was stored";
    } catch (const foundation::PirkError& error) {
        // The expected text goes through localized as well, so the check does not depend on the
        // language in use.
        EXPECT_EQ(error.message(), foundation::localized(QStringLiteral("PNG 导出失败")));
    }
    EXPECT_TRUE(store.records().isEmpty());
    // The index is there even for an empty store; what counts is that no poster or temporary lies
    // beside it.
    EXPECT_EQ(entries(), QStringList{"index.json"});
}

} // namespace
} // namespace vq::shelf
