/*
 * Puts films that are already stored through image edits, loading, the compared mark and removal.
 * An edit updates the record and is held as a pending image, while the poster file keeps its old
 * pixels until commitEncodedImage, flushPendingImage or a removal writes the new ones. The tests
 * therefore look in two places: loadImage for what the shelf shows, posterColor for what is on
 * disk. Write failures come from a fault hook that stays in force until an empty one replaces it,
 * so it is cleared before the calls that must succeed.
 */
#include "StoreFixture.h"

#include "foundation/Png.h"
#include "foundation/PirkError.h"
#include "shelf/store/FileSystem.h"

#include <QFile>

namespace vq::shelf {
namespace {

using test::idsOf;

using FilmStoreEdits = test::StoreFixture;
using test::filledImage;

// Reads the poster file itself, past any pending image, so it tells whether an edit has reached
// the disk. One pixel is enough because the posters here are filled with a single colour. The id
// must belong to a record of the store, since the lookup is dereferenced directly.
QColor posterColor(const FilmStore& store, const QUuid& id)
{
    QImage poster(store.filePath(store.record(id)->posterFileName()));
    return poster.pixelColor(0, 0);
}

// Puts the files in the folder but adds nothing to a store: the caller has to name the record in
// writeIndex before openStore.
FilmRecord videoRecord(test::StoreFixture& fixture)
{
    FilmRecord video = fixture.writeImageRecord(40, 30, 500);
    video.mediaKind = "video";
    fixture.writeFile(video.idText() + ".mp4");
    return video;
}

TEST_F(FilmStoreEdits, RevisionsCountEditsAndNeverFallBelowOne)
{
    const FilmRecord video = videoRecord(*this);
    writeIndex({video});
    FilmStore& store = openStore();
    const QUuid id = store.appendImage(filledImage(10, 10), false, std::nullopt, 1);

    // A new record has no revision, which counts as 0, so two edits without a given number yield 1
    // and then 2.
    EXPECT_EQ(store.updateImage(id, filledImage(20, 5), std::nullopt), 1);
    EXPECT_EQ(store.record(id)->width, 20);
    EXPECT_EQ(store.record(id)->height, 5);
    EXPECT_EQ(store.updateImage(id, filledImage(20, 5), std::nullopt), 2);
    // A given revision replaces the count instead of adding to it: 7 after 2 gives 7. Negative
    // numbers are raised to 0, so -3 ends like 0.
    EXPECT_EQ(store.updateImage(id, filledImage(20, 5), 7), 7);
    EXPECT_EQ(store.updateImage(id, filledImage(20, 5), 0), 0);
    EXPECT_FALSE(store.record(id)->revision.has_value()) << "0 is stored as absent";
    EXPECT_EQ(store.updateImage(id, filledImage(20, 5), -3), 0);

    // An edit of a video or of an unknown id is refused with an empty result, not an exception,
    // and leaves nothing pending.
    EXPECT_EQ(store.updateImage(video.id, filledImage(20, 5), std::nullopt), std::nullopt);
    EXPECT_EQ(store.updateImage(QUuid::createUuid(), filledImage(20, 5), std::nullopt), std::nullopt);
    EXPECT_FALSE(store.hasPendingImage(video.id));
}

TEST_F(FilmStoreEdits, AStaleEncodingNeverOverwritesANewerEdit)
{
    FilmStore& store = openStore();
    // Three colours keep the states apart: white is the poster on disk, red the edit whose
    // encoding comes late, green the newest edit.
    const QUuid id = store.appendImage(filledImage(10, 10, Qt::white), false, std::nullopt, 1);
    const QImage first = filledImage(10, 10, Qt::red);
    const QImage second = filledImage(10, 10, Qt::green);
    store.updateImage(id, first, std::nullopt);
    const QByteArray firstPng = foundation::pngData(first);
    store.updateImage(id, second, std::nullopt);

    // The image handed over with the PNG tells which edit the bytes belong to. Red is no longer
    // the pending one, so its bytes are dropped: the disk stays white and green stays pending.
    store.commitEncodedImage(id, first, firstPng); // finished late
    EXPECT_EQ(posterColor(store, id), QColor(Qt::white));
    EXPECT_EQ(store.loadImage(id).pixelColor(0, 0), QColor(Qt::green));

    store.commitEncodedImage(id, second, foundation::pngData(second));
    EXPECT_FALSE(store.hasPendingImage(id));
    EXPECT_EQ(posterColor(store, id), QColor(Qt::green));
    EXPECT_EQ(reopen().loadImage(id).pixelColor(0, 0), QColor(Qt::green));
}

TEST_F(FilmStoreEdits, AFailedPosterWriteKeepsTheImagePending)
{
    FilmStore& store = openStore();
    const QUuid id = store.appendImage(filledImage(10, 10, Qt::white), false, std::nullopt, 1);
    const QImage edit = filledImage(10, 10, Qt::red);
    store.updateImage(id, edit, std::nullopt);
    // The hook returns an errno to make an operation fail and 0 to let it through. Only writes to
    // .png targets fail here, so index writes are unaffected.
    setFileFaultHook([](const char* operation, const QString& target) {
        return QByteArray(operation) == "write" && target.endsWith(".png") ? ENOSPC : 0;
    });
    EXPECT_THROW(store.commitEncodedImage(id, edit, foundation::pngData(edit)), foundation::PirkError);
    // Both ways of writing the poster report the failure, and neither may drop the pending image:
    // until a write succeeds it is the only place that holds the edit.
    EXPECT_THROW(store.flushPendingImage(id), foundation::PirkError);
    EXPECT_TRUE(store.hasPendingImage(id));
    setFileFaultHook({});
    store.flushPendingImage(id);
    EXPECT_FALSE(store.hasPendingImage(id));
    EXPECT_EQ(posterColor(store, id), QColor(Qt::red));
    EXPECT_NO_THROW(store.flushPendingImage(id)) << "nothing pending is nothing to do";
}

TEST_F(FilmStoreEdits, AFailedIndexWriteRestoresTheEarlierPendingImage)
{
    FilmStore& store = openStore();
    const QUuid id = store.appendImage(filledImage(10, 10, Qt::white), false, std::nullopt, 1);
    const QUuid other = store.appendImage(filledImage(10, 10, Qt::white), false, std::nullopt, 2);
    // Only id gets a pending edit; other has none. The failed updates below must return each to
    // its own former state, red pending for one and nothing pending for the other.
    store.updateImage(id, filledImage(10, 10, Qt::red), std::nullopt);
    const FilmRecord before = *store.record(id);

    breakIndexWrites();
    EXPECT_THROW(store.updateImage(id, filledImage(30, 30, Qt::green), std::nullopt), foundation::PirkError);
    EXPECT_THROW(store.updateImage(other, filledImage(30, 30, Qt::green), std::nullopt), foundation::PirkError);
    // Comparing whole records also covers the revision and the size, which the failed 30 by 30
    // edit must not leave behind.
    EXPECT_EQ(*store.record(id), before);
    EXPECT_EQ(store.loadImage(id).pixelColor(0, 0), QColor(Qt::red)) << "the shelf still shows the earlier edit";
    EXPECT_EQ(store.loadImage(id).size(), QSize(10, 10));
    EXPECT_FALSE(store.hasPendingImage(other));
}

TEST_F(FilmStoreEdits, LoadsImagesOnlyForImageRecordsWithReadablePosters)
{
    const FilmRecord video = videoRecord(*this);
    const FilmRecord broken = writeImageRecord();
    // The poster exists but cannot be decoded, which must give a null image just as an unknown id
    // does.
    writeFile(broken.posterFileName(), "not a png");
    writeIndex({video, broken});
    FilmStore& store = openStore();
    EXPECT_TRUE(store.loadImage(video.id).isNull());
    EXPECT_TRUE(store.loadImage(broken.id).isNull());
    EXPECT_TRUE(store.thumbnail(broken.id).isNull());
    EXPECT_TRUE(store.loadImage(QUuid::createUuid()).isNull());
    EXPECT_TRUE(store.thumbnail(QUuid::createUuid()).isNull());
    EXPECT_EQ(store.thumbnail(video.id).size(), QSize(40, 30)) << "a video's thumbnail is its poster";
}

TEST_F(FilmStoreEdits, MarksOnlyImagesComparedAndWritesOnlyOnChange)
{
    const FilmRecord video = videoRecord(*this);
    const FilmRecord image = writeImageRecord();
    writeIndex({video, image});
    FilmStore& store = openStore();

    // With index writes broken, a call that tries to write the index throws, so a call that
    // returns normally shows that no write was attempted.
    breakIndexWrites();
    EXPECT_NO_THROW(store.markCompared({video.id})) << "nothing to change, nothing written";
    EXPECT_NO_THROW(store.markCompared({}));
    // One unmarked image in the list is enough to need a write. When that fails, the mark is taken
    // back in memory too, so records and index still agree.
    EXPECT_THROW(store.markCompared({image.id, video.id}), foundation::PirkError);
    EXPECT_FALSE(store.record(image.id)->compared.has_value());
    setFileFaultHook({});

    store.markCompared({image.id, video.id});
    EXPECT_EQ(store.record(image.id)->compared, true);
    EXPECT_FALSE(store.record(video.id)->compared.has_value());
    EXPECT_EQ(reopen().record(image.id)->compared, true);
}

TEST_F(FilmStoreEdits, RemovalWritesThePendingEditThenDeletesTheFiles)
{
    FilmStore& store = openStore();
    const QUuid keep = store.appendImage(filledImage(10, 10), false, std::nullopt, 1);
    const QUuid gone = store.appendImage(filledImage(10, 10), false, std::nullopt, 2);
    const QString poster = store.record(gone)->posterFileName();
    store.updateImage(gone, filledImage(10, 10, Qt::green), std::nullopt);

    // A removal first writes the pending edit to the poster and then the index. Only the second
    // step fails here, so the film stays in the store with an up-to-date poster.
    breakIndexWrites();
    EXPECT_THROW(store.remove(gone), foundation::PirkError);
    EXPECT_TRUE(store.record(gone));
    EXPECT_EQ(QImage(path(poster)).pixelColor(0, 0), QColor(Qt::green)) << "the edit was written first";
    setFileFaultHook({});

    // The green edit is already on disk, so a blue one makes sure that something is pending when
    // the removal goes through.
    store.updateImage(gone, filledImage(10, 10, Qt::blue), std::nullopt);
    store.remove(gone);
    EXPECT_EQ(idsOf(store.records()), QList<QUuid>{keep});
    EXPECT_FALSE(store.hasPendingImage(gone));
    store.flushIndex(); // files go once the index that no longer names them is in place
    EXPECT_FALSE(QFile::exists(path(poster)));
    EXPECT_NO_THROW(store.remove(QUuid::createUuid()));
}

} // namespace
} // namespace vq::shelf
