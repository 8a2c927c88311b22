/*
 * Checks the copies of shelf items that HandOutCopies makes for other programs, against a film
 * store with files written for each test. fileFor() makes or finds a copy and returns its path,
 * request() does the same in the background and answers through a callback, retainOnly() drops
 * copies whose record or revision is gone, and destroying the object removes the rest. The tests
 * look at paths and at the disk, so a copy counts as gone only when its file is.
 */
#include "StoreFixture.h"

#include "foundation/PirkError.h"
#include "shelf/controller/HandOutCopies.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace vq::shelf {
namespace {

using test::filledImage;

class HandOut : public test::StoreFixture {
protected:
    // importBytes() writes its sources here, and QFile does not create missing folders.
    void SetUp() override { QDir().mkpath(m_home.file("in")); }

    // Writes a file of the given size and imports it; only name and size matter to the tests.
    // EXPECT is used because gtest's ASSERT cannot stand in a function that returns a value.
    QUuid importBytes(const QString& name, qint64 size, bool byReference = false)
    {
        const QString path = m_home.file("in/" + name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(size, 'v'));
        // Closed before the import so that the buffered bytes are on disk when the store reads the
        // file.
        file.close();
        return openStore().importFile(path, {filledImage(8, 8), 240, 168, false, size, QDateTime::currentDateTime()},
                                      byReference);
    }
    // Opens the store on the first call and returns the same one after that, so importBytes() and
    // a test body can both call it in any order.
    FilmStore& openStore() { return m_store ? *m_store : StoreFixture::openStore(); }
};

// A file handed out again and again is one copy; it goes with its revision, its record, or the
// copies themselves, and an item kept by reference is never copied nor removed.
TEST_F(HandOut, OneCopyPerRevisionRemovedWithItsRecord)
{
    FilmStore& store = openStore();
    const QUuid file = importBytes("report.pdf", 5000);
    const QUuid picture = store.appendImage(filledImage(20, 10), false, std::nullopt, 10);
    const QUuid kept = importBytes("kept.txt", 10, true);
    // Held in an optional so the test can destroy it below while the store lives on.
    std::optional<HandOutCopies> copies(std::in_place, store);

    const QString first = copies->fileFor(file);
    EXPECT_EQ(QFileInfo(first).fileName(), "report.pdf");
    EXPECT_EQ(copies->fileFor(file), first);
    EXPECT_EQ(copies->fileFor(file), first);
    EXPECT_EQ(copies->copiesHeld(), 1);
    EXPECT_EQ(copies->bytesHeld(), 5000);
    // An item kept by reference is handed out as the original file itself.
    EXPECT_EQ(copies->fileFor(kept), m_home.file("in/kept.txt"));

    const QString before = copies->fileFor(picture);
    ASSERT_TRUE(store.updateImage(picture, filledImage(30, 10), std::nullopt));
    const QString after = copies->fileFor(picture);
    EXPECT_NE(after, before) << "an edit is handed out anew";
    // The edit gave the picture a new revision, so the copy made before it no longer matches any
    // record in this list.
    copies->retainOnly(store.records());
    EXPECT_FALSE(QFileInfo::exists(before)) << "the former revision's copy goes";
    EXPECT_TRUE(QFileInfo::exists(after));

    // Taken away by the program it was handed to: made again.
    QFile::remove(after);
    EXPECT_TRUE(QFileInfo::exists(copies->fileFor(picture)));

    store.remove(file);
    copies->retainOnly(store.records());
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(first).absolutePath())) << "its own folder goes with it";

    const QString last = copies->fileFor(picture);
    // Runs the destructor. The original kept by reference must outlive it, as checked below.
    copies.reset();
    EXPECT_FALSE(QFileInfo::exists(last)) << "the shelf closing removes every copy";
    EXPECT_TRUE(QFileInfo::exists(m_home.file("in/kept.txt")));
}

// Older copies of other records make room; an item over the cap is refused, not copied.
TEST_F(HandOut, TheFolderStaysUnderItsCap)
{
    FilmStore& store = openStore();
    const QUuid a = importBytes("a.bin", 600);
    const QUuid b = importBytes("b.bin", 300);
    const QUuid c = importBytes("c.bin", 500);
    // One byte over the cap of 1000 used below.
    const QUuid huge = importBytes("huge.bin", 1001);
    HandOutCopies copies(store, 1000);

    const QString fileA = copies.fileFor(a);
    const QString fileB = copies.fileFor(b);
    copies.fileFor(a); // a is used again: b is now the oldest
    // 600 + 300 = 900 fits, but 500 more does not. Dropping b leaves 600 + 500 = 1100, still over,
    // so a goes as well and c remains alone with 500.
    const QString fileC = copies.fileFor(c);
    EXPECT_FALSE(QFileInfo::exists(fileB));
    EXPECT_FALSE(QFileInfo::exists(fileA)) << "600 + 500 is still over 1000";
    EXPECT_EQ(copies.bytesHeld(), 500);
    EXPECT_TRUE(QFileInfo::exists(fileC));

    try {
        copies.fileFor(huge);
        ADD_FAILURE() << "an item over the cap was handed out";
    } catch (const foundation::PirkError& error) {
        EXPECT_EQ(error.message(), HandOutCopies::tooLargeText());
    }
    EXPECT_TRUE(QFileInfo::exists(fileC)) << "nothing was given up for a copy that cannot be made";
}

// The copy is made off the main thread and announced on it; a later ask finds it.
TEST_F(HandOut, RequestsCopyOffTheMainThread)
{
    FilmStore& store = openStore();
    const QUuid file = importBytes("movie.mov", 4096);
    HandOutCopies copies(store);
    std::optional<QString> got;
    bool answered = false;
    // The callback writes to locals, so the test has to stay in this scope until it has run.
    copies.request(file, [&](std::optional<QString> path, const QString&) {
        answered = true;
        got = path;
    });
    EXPECT_FALSE(answered) << "the copy is not made on the caller's thread";
    QElapsedTimer timer;
    timer.start();
    // The answer arrives through the main thread's event loop, which has to be run here; the limit
    // of 10 s turns a missing answer into a failure instead of a hang.
    while (!answered && timer.elapsed() < 10'000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    ASSERT_TRUE(got);
    EXPECT_EQ(QFileInfo(*got).size(), 4096);
    // The same path comes back, so the copy made in the background is found and not made twice.
    EXPECT_EQ(copies.fileFor(file), *got);

    store.remove(file);
    // No events are processed after this call. The path from the first request is still in got, so
    // its becoming empty shows that the callback ran before request() returned.
    copies.request(file, [&](std::optional<QString> path, const QString& error) {
        got = path;
        EXPECT_EQ(error, QStringLiteral("这张胶片已丢弃"));
    });
    EXPECT_FALSE(got) << "a record that is gone is answered at once";
}

} // namespace
} // namespace vq::shelf
