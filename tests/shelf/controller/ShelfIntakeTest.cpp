// What the shelf takes in: drops onto the view, edited images and their delayed writes, the
// removal of one record, finished recordings and images opened from a file.
#include "PdfFixture.h"
#include "StoreFixture.h"
#include "VideoFixture.h"

#include "foundation/Localized.h"
#include "foundation/PirkError.h"
#include "foundation/Png.h"
#include "platform/FakeClipboard.h"
#include "platform/FakeHaptics.h"
#include "platform/FakePointer.h"
#include "platform/FakeScreens.h"
#include "platform/FakeSoundOutput.h"
#include "platform/FakeWorkspace.h"
#include "platform/Preferences.h"
#include "platform/Services.h"
#include "shelf/controller/DeferredImageWrites.h"
#include "shelf/controller/FilmShelfController.h"
#include "shelf/controller/ShelfCaptureButton.h"
#include "shelf/controller/ShelfPdfActions.h"
#include "shelf/controller/ShelfSettings.h"
#include "shelf/controller/ShelfThumbnails.h"
#include "shelf/import/FilePoster.h"
#include "shelf/import/OpenedImage.h"
#include "shelf/store/FileSystem.h"
#include "shelf/views/CaptureModes.h"
#include "shelf/views/ShelfActionButton.h"
#include "shelf/views/FilmCard.h"
#include "shelf/views/FilmShelfView.h"
#include "shelf/views/ShelfDropGlass.h"
#include "shelf/views/ShelfDropGlassChrome.h"
#include "shelf/views/ShelfStatusView.h"
#include "shelf/views/MotionCurves.h"
#include "skin/Motion.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QScopeGuard>
#include <QMimeData>
#include <QRegularExpression>
#include <QSet>
#include <QThreadPool>
#include <QUrl>

namespace vq::shelf {
namespace {

using test::filledImage;
using test::waitUntil;

// An unreadable or missing file comes back as empty bytes, the same as an empty file. Compare the
// result with known content, or two missing files would look equal.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Puts fakes in place of the screens, clipboard, workspace, sound, haptics and pointer, and builds
// the controller on request. Member order matters: the sound and pointer fakes precede the guards
// that are built from them, and the controller comes last, so it is destroyed first, while the
// services it may use are still in place.
class ShelfIntake : public test::StoreFixture {
protected:
    ShelfIntake()
        : m_screensGuard(std::make_shared<platform::FakeScreens>()),
          m_clipboardGuard(std::make_shared<platform::FakeClipboard>()),
          m_workspaceGuard(std::make_shared<platform::FakeWorkspace>()), m_soundGuard(m_sound),
          m_hapticsGuard(std::make_shared<platform::FakeHaptics>()), m_pointerGuard(m_pointer)
    {
    }

    // The controller reads the folder when it is built, so write records and the index before
    // calling this. On a second call the new controller is built before the old one is released;
    // reset m_controller first if the two must not share the folder.
    FilmShelfController& open()
    {
        m_controller = std::make_unique<FilmShelfController>(folder(), m_preferences);
        return *m_controller;
    }
    QString status() const { return m_controller->view().statusPill()->stringValue(); }
    // The record is dereferenced without a check, so the id must still be on the shelf.
    QByteArray posterBytes(const QUuid& id)
    {
        return readFile(path(m_controller->store().record(id)->posterFileName()));
    }

    std::shared_ptr<platform::FakeSoundOutput> m_sound = std::make_shared<platform::FakeSoundOutput>();
    std::shared_ptr<platform::FakePointer> m_pointer = std::make_shared<platform::FakePointer>();
    platform::ScopedService<platform::Screens> m_screensGuard;
    platform::ScopedService<platform::Clipboard> m_clipboardGuard;
    platform::ScopedService<platform::Workspace> m_workspaceGuard;
    platform::ScopedService<platform::SoundOutput> m_soundGuard;
    platform::ScopedService<platform::Haptics> m_hapticsGuard;
    platform::ScopedService<platform::Pointer> m_pointerGuard;
    platform::MemoryPreferences m_preferences;
    std::unique_ptr<FilmShelfController> m_controller;
};

// Edited images ----------------------------------------------------------------------------------

TEST_F(ShelfIntake, ABurstOfEditsIsWrittenOnceAsTheLastImageAfterAQuietMoment)
{
    const FilmRecord record = writeImageRecord(40, 30, 100);
    writeIndex({record});
    FilmShelfController& c = open();
    int writes = 0;
    QObject::connect(&c.deferredWrites(), &DeferredImageWrites::finished, [&writes] { ++writes; });
    // The bytes on disk before any edit, to prove later that the file was left alone during the
    // wait.
    const QByteArray before = posterBytes(record.id);
    const QList<QColor> colors{Qt::green, Qt::blue, Qt::yellow};
    // The edits come 0.1 s apart, closer than the quiet time, so each one starts the wait again.
    // After the loop the clock stands 0.1 s past the third.
    for (const QColor& color : colors) {
        c.replaceImage(record.id, filledImage(40, 30, color));
        m_clock->advance(0.1);
    }
    // The card shows the last edit at once, before any file is written.
    EXPECT_EQ(c.view().cards().first()->thumbnail().pixelColor(5, 5), QColor(Qt::yellow));
    m_clock->advance(0.11); // 0.21 s after the third edit
    // Draining the thread pool and the event queue gives a write begun too early the chance to
    // finish and be counted. Without it, a count of 0 could merely mean that the write was still
    // running.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(writes, 0);
    EXPECT_EQ(posterBytes(record.id), before);

    // Now 0.23 s after the last edit. Together with the check at 0.21 s this places the quiet time
    // between the two.
    m_clock->advance(0.02);
    ASSERT_TRUE(waitUntil([&] { return writes == 1; }));
    // One more round of events would deliver a second finished signal, so the count of 1 is
    // checked after it.
    QCoreApplication::processEvents();
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(QImage::fromData(posterBytes(record.id)).pixelColor(5, 5), QColor(Qt::yellow));
    EXPECT_FALSE(c.store().hasPendingImage(record.id));
}

TEST_F(ShelfIntake, AnEditOfWhatIsNoImageChangesNothing)
{
    FilmRecord video = writeImageRecord(40, 30, 100);
    video.mediaKind = QStringLiteral("video");
    // A video needs its payload file as well as the poster written above; the record is given
    // both, so the edit is turned down for its kind and not for a damaged record.
    writeFile(video.payloadFileName());
    writeIndex({video});
    FilmShelfController& c = open();
    // The second id is freshly made and belongs to no record, so an unknown film is covered along
    // with the wrong kind.
    for (const QUuid& id : {video.id, QUuid::createUuid()}) {
        c.replaceImage(id, filledImage(40, 30, Qt::green));
        EXPECT_FALSE(c.deferredWrites().isScheduled(id));
        EXPECT_FALSE(c.store().hasPendingImage(id));
    }
    for (const auto& player : m_sound->players()) {
        EXPECT_FALSE(player->started()); // not even the failure sound
    }
}

TEST_F(ShelfIntake, RemovingARecordCancelsItsWriteWritesTheEditOnceAndKeepsOtherSelections)
{
    const FilmRecord a = writeImageRecord(40, 30, 100);
    const FilmRecord b = writeImageRecord(40, 30, 200);
    // The index lists the newest first, so b with time 200 stands before a with time 100.
    writeIndex({b, a});
    FilmShelfController& c = open();
    c.focusCard(b.id);
    c.replaceImage(a.id, filledImage(40, 30, Qt::green));
    // 0.1 s is inside the quiet time, so the write of a is still scheduled when its record goes.
    // If it stayed scheduled, it could put files back for a film that has left the shelf.
    m_clock->advance(0.1);
    c.removeRecord(a.id);
    EXPECT_FALSE(c.deferredWrites().isScheduled(a.id));
    EXPECT_EQ(c.store().records().size(), 1);
    // Removing a film that is not selected leaves the selection alone. The selection is cleared
    // further down, once b itself is removed.
    EXPECT_EQ(c.selectedID(), b.id);
    EXPECT_EQ(c.view().cards().size(), 1);

    c.removeRecord(b.id);
    EXPECT_FALSE(c.selectedID());
    // Files are deleted after the index that no longer names them is written, so the folder is
    // looked at only after the flush. The prefix check covers payload, poster and whatever else is
    // named after the id.
    c.store().flushIndex();
    for (const QString& name : entries()) {
        EXPECT_FALSE(name.startsWith(a.idText()) || name.startsWith(b.idText())) << name.toStdString();
    }
}

TEST_F(ShelfIntake, TheQuitWritesAWaitingEditAtOnce)
{
    const FilmRecord record = writeImageRecord(40, 30, 100);
    writeIndex({record});
    FilmShelfController& c = open();
    c.replaceImage(record.id, filledImage(40, 30, Qt::green));
    m_clock->advance(0.1);
    // The clock is not advanced and nothing is waited for, so the checks below hold only if the
    // flush writes before it returns. At 0.1 s the edit would otherwise still be in its quiet
    // time.
    c.flushPendingWrites();
    EXPECT_FALSE(c.deferredWrites().isScheduled(record.id));
    EXPECT_FALSE(c.store().hasPendingImage(record.id));
    EXPECT_EQ(QImage::fromData(posterBytes(record.id)).pixelColor(5, 5), QColor(Qt::green));
}

// The store after a crash and after a removal ---------------------------------------------------

TEST_F(ShelfIntake, AnEditLostInACrashLeavesTheIndexDescribingThePictureOnDisk)
{
    const FilmRecord record = writeImageRecord(40, 30, 100);
    writeIndex({record});
    {
        FilmStore& store = openStore();
        // The new size is in the store at once, while the picture is still to be written. That gap
        // is what the test is after: the index must not promise 80 by 60 while the file holds 40
        // by 30.
        ASSERT_TRUE(store.updateImage(record.id, filledImage(80, 60, Qt::green), std::nullopt));
        ASSERT_EQ(store.record(record.id)->width, 80);
        settleIndex();
        m_store.reset(); // the end of the run before the edit's picture was written
    }
    FilmStore& store = reopen();
    ASSERT_EQ(store.records().size(), 1);
    // The reopened store has to agree with the file. Had the edit's size reached the index, the
    // card would be laid out for a picture that does not exist.
    EXPECT_EQ(store.records().first().width, 40);
    EXPECT_EQ(store.records().first().height, 30);
    EXPECT_EQ(store.loadImage(record.id).size(), QSize(40, 30));
}

TEST_F(ShelfIntake, RemovingAPngFileItemTakesItsPosterToo)
{
    const QString file = m_home.file(QStringLiteral("diagram.png"));
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(foundation::pngData(filledImage(20, 20)));
    }
    FilmStore& store = openStore();
    // The poster is handed over ready made, so nothing is rendered here. Its 480 by 336 pixels are
    // twice the 240 by 168 it is recorded with.
    poster::Output poster;
    poster.poster = filledImage(480, 336, Qt::white);
    poster.width = 240;
    poster.height = 168;
    poster.size = 100;
    const QUuid id = store.importFile(file, poster, false);
    const QString posterName = store.record(id)->posterFileName();
    // The item is itself a PNG, so its poster cannot take the plain name ending in .png and
    // carries "-poster" instead. The removal has to know that name too.
    ASSERT_TRUE(posterName.endsWith(QStringLiteral("-poster.png")));
    ASSERT_TRUE(QFile::exists(path(posterName)));
    store.remove(id);
    settleIndex();
    store.flushIndex();
    // Cutting "-poster.png" off leaves the part shared by the item's files, so the loop catches a
    // payload left behind as well as a poster.
    const QString stem = posterName.chopped(QStringLiteral("-poster.png").size());
    for (const QString& name : entries()) {
        EXPECT_FALSE(name.startsWith(stem)) << name.toStdString();
    }
}

// Drops onto the view --------------------------------------------------------------------------

class ShelfDrop : public ShelfIntake {
protected:
    // Runs for the photo tests too, as their fixture derives from this one. The shelf is opened
    // empty, revealed and given a size, so a test that needs other preferences or records has to
    // open the controller again.
    void SetUp() override
    {
        open();
        m_controller->reveal(60);
        view().resize(900, 300);
    }
    FilmShelfView& view() { return m_controller->view(); }
    // Two PNG files in the home, dragged as a file list.
    std::unique_ptr<QMimeData> twoFiles()
    {
        // The names are fixed, so a second call in one test rewrites the same two files. Each
        // QFile closes at the end of its round, which puts the bytes on disk before the drop reads
        // them.
        QList<QUrl> urls;
        for (int i = 0; i < 2; ++i) {
            const QString file = m_home.file(QStringLiteral("drop%1.png").arg(i));
            QFile out(file);
            EXPECT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(foundation::pngData(filledImage(20, 20)));
            urls.append(QUrl::fromLocalFile(file));
        }
        auto mime = std::make_unique<QMimeData>();
        mime->setUrls(urls);
        return mime;
    }
};

TEST_F(ShelfDrop, ADragThatLeavesBrieflyKeepsItsHighlightAndOneThatStaysAwayLosesIt)
{
    // Another program's drag, the button held down: the pointer tick keeps drop mode meanwhile.
    m_pointer->startForeignDrag();
    // With the button reported up, the tick could take the drag for finished and leave drop mode
    // while the test still advances the clock.
    m_pointer->setButtons(true, true);
    const auto mime = twoFiles();
    // The last argument numbers the drag. The same 7 below means the same drag coming back, not a
    // new one. With copy and move both offered, copy is chosen, so the source keeps its files.
    ASSERT_EQ(view().dragOperation(*mime, Qt::CopyAction | Qt::MoveAction, 7), Qt::CopyAction);
    EXPECT_TRUE(view().acceptingDrop());
    EXPECT_TRUE(view().dropTargeted());
    EXPECT_FALSE(view().dropGlass()->isHidden());
    EXPECT_TRUE(view().dropGlass()->targeted());

    view().scheduleDropExit();
    m_clock->advance(0.1);
    // Coming back 0.1 s after leaving cancels the pending exit. The next step reaches 0.3 s after
    // that exit was scheduled, so a timer left alive would have cleared the highlight by then.
    ASSERT_TRUE(view().dragOperation(*mime, Qt::CopyAction, 7));
    m_clock->advance(0.2);
    EXPECT_TRUE(view().dropTargeted());

    // This time nothing comes back, and 0.19 s is enough to lose the highlight. The flicker
    // allowance thus lies between 0.1 s and 0.19 s.
    view().scheduleDropExit();
    m_clock->advance(0.19);
    EXPECT_FALSE(view().dropTargeted());
    EXPECT_TRUE(view().acceptingDrop()); // drop mode stays until the drag ends

    view().endDropTargeting();
    EXPECT_FALSE(view().acceptingDrop());
    EXPECT_TRUE(view().dropGlass()->isHidden());
    // An exit of a drag no longer followed changes nothing.
    const int generation = view().dropTarget().exitGeneration();
    // Drop mode has ended, so this must not start a timer. An unchanged generation shows that no
    // exit was scheduled, which could otherwise hit the next drag.
    view().scheduleDropExit();
    EXPECT_EQ(view().dropTarget().exitGeneration(), generation);
}

TEST_F(ShelfDrop, RefusesWhatCannotHangAndTheShelfsOwnFilms)
{
    QMimeData empty;
    QMimeData own;
    own.setData(QStringLiteral("local.pirk.owned-film-drag"), "1");
    // The picture alone would be accepted, as the delivery test shows with the same data. The
    // refusal therefore comes from the marker type that a card adds when it is dragged out.
    own.setData(QStringLiteral("image/png"), foundation::pngData(filledImage(4, 4)));
    const auto files = twoFiles();
    EXPECT_FALSE(view().dragOperation(empty, Qt::CopyAction, 1));
    EXPECT_FALSE(view().dragOperation(own, Qt::CopyAction, 2));
    EXPECT_FALSE(view().dragOperation(*files, Qt::IgnoreAction, 3));
    EXPECT_FALSE(view().acceptingDrop());
    // Where only a link is offered, the link is accepted: the answer has to be one of the actions
    // the source allows, or the drop would not take place.
    EXPECT_EQ(view().dragOperation(*files, Qt::LinkAction, 4), Qt::LinkAction);
}

TEST_F(ShelfDrop, DeliversOneItemAsAnImageAndSeveralAsABatch)
{
    const auto files = twoFiles();
    QMimeData one;
    one.setData(QStringLiteral("image/png"), foundation::pngData(filledImage(4, 4)));
    // images counts signals, while batch counts the items inside the lists. One batch of two files
    // gives images 0 and batch 2.
    struct Case {
        const QMimeData* data;
        bool sourcesHandler;
        int images; // imageDropped signals
        int batch; // items handed to sourcesDropped
    };
    const QList<Case> cases{
        {files.get(), false, 1, 0}, // only the first of two is delivered
        {files.get(), true, 0, 2},
        {&one, true, 1, 0}, // one item goes to imageDropped even with a batch listener
    };
    // The view alone: the shelf's own import stays out of it.
    QObject::disconnect(&view(), &FilmShelfView::imageDropped, m_controller.get(), nullptr);
    // Both of the controller's connections are cut, or it would import the files during the test
    // and would count as a taker in the last check.
    QObject::disconnect(&view(), &FilmShelfView::sourcesDropped, m_controller.get(), nullptr);
    for (const Case& c : cases) {
        int images = 0;
        qsizetype batch = 0;
        // As the context object of both connections, it removes them when it is destroyed at the
        // end of each round. Otherwise the first case's listener would still be counting in the
        // second.
        QObject listener; // only this case's listeners, which go with it
        QObject::connect(&view(), &FilmShelfView::imageDropped, &listener, [&](const ShelfImageSource&) { ++images; });
        if (c.sourcesHandler) {
            QObject::connect(&view(), &FilmShelfView::sourcesDropped, &listener,
                             [&](const QList<ShelfImageSource>& sources) { batch += sources.size(); });
        }
        // A drop is performed only after the drag was accepted, the order in which a window system
        // delivers the two. The checks after it show that the drop also ends drop mode, so the
        // number 9 can serve for each case.
        ASSERT_TRUE(view().dragOperation(*c.data, Qt::CopyAction, 9));
        EXPECT_TRUE(view().performDrop(*c.data));
        EXPECT_EQ(images, c.images);
        EXPECT_EQ(batch, c.batch);
        EXPECT_FALSE(view().acceptingDrop());
        EXPECT_FALSE(view().dropTarget().followedDrag());
    }
    // After the loop no listener is left, so the same files that were accepted before are now
    // refused. The return value tells the source whether anyone took them.
    EXPECT_FALSE(view().performDrop(*files)) << "nobody takes a drop";
}

TEST_F(ShelfDrop, DroppedFilesHangThroughTheImport)
{
    const auto files = twoFiles();
    ASSERT_TRUE(view().dragOperation(*files, Qt::CopyAction, 3));
    ASSERT_TRUE(view().performDrop(*files));
    // The import runs on past performDrop, so the test waits for the final status. That text
    // appears once both items are in, and the record count can be read right after it.
    ASSERT_TRUE(waitUntil([&] { return status() == QStringLiteral("已挂入 2 项内容"); }));
    EXPECT_EQ(m_controller->store().records().size(), 2);
}

// Photo files: a JPEG larger than its card hangs by a reduced read of it, and its full decode
// and files follow.
class PhotoDrop : public ShelfDrop {
protected:
    std::unique_ptr<QMimeData> photos(int count)
    {
        // The first photo is blue and the others green, so two photos differ in their bytes and a
        // set of payloads can tell them apart. At 1200 by 900 they are larger than a card, which
        // brings in the reduced read.
        QList<QUrl> urls;
        for (int i = 0; i < count; ++i) {
            const QString file = m_home.file(QStringLiteral("photo%1.jpg").arg(i));
            EXPECT_TRUE(filledImage(1200, 900, i == 0 ? Qt::blue : Qt::green).save(file, "JPEG"));
            urls.append(QUrl::fromLocalFile(file));
        }
        auto mime = std::make_unique<QMimeData>();
        mime->setUrls(urls);
        return mime;
    }
    // Temporary files carry the prefix ".partial-" until they are complete. An empty list
    // therefore means that no write was left half done.
    QStringList partialFiles() { return entries().filter(QRegularExpression(QStringLiteral("^\\.partial-"))); }
};

TEST_F(PhotoDrop, PhotosAreStoredWholeWithTheirFilesBehindTheirCards)
{
    const auto dropped = photos(2);
    ASSERT_TRUE(view().dragOperation(*dropped, Qt::CopyAction, 3));
    ASSERT_TRUE(view().performDrop(*dropped));
    ASSERT_TRUE(waitUntil([&] { return status() == QStringLiteral("已挂入 2 项内容"); }));
    FilmStore& store = m_controller->store();
    ASSERT_EQ(store.records().size(), 2);
    EXPECT_EQ(view().cards().size(), 2);
    QSet<QByteArray> payloads;
    // Each film is checked for the finished state: no longer arriving, its poster and recorded
    // size at the full 1200 by 900 and not at the reduced size its card started with.
    for (const FilmRecord& record : store.records()) {
        EXPECT_FALSE(store.isArriving(record.id));
        EXPECT_EQ(QImage(path(record.posterFileName())).size(), QSize(1200, 900)) << "the poster is the full picture";
        EXPECT_EQ(QSize(int(record.width), int(record.height)), QSize(1200, 900));
        payloads.insert(readFile(path(record.payloadFileName())));
    }
    // The payloads must be the dropped files byte for byte, not JPEGs encoded again. Sets are
    // compared because the order on the shelf does not matter here.
    EXPECT_EQ(payloads, (QSet<QByteArray>{readFile(m_home.file("photo0.jpg")), readFile(m_home.file("photo1.jpg"))}));
    EXPECT_TRUE(partialFiles().isEmpty());
    // The controller goes first, so the store opened next reads what is on disk and not what was
    // in memory.
    m_controller.reset();
    EXPECT_EQ(reopen().records().size(), 2);
}

TEST_F(PhotoDrop, APhotoWhoseFilesCannotBeWrittenLeavesTheShelfAndSaysSo)
{
    // Only writes into incoming temporary files fail, as on a full disk; the other operations
    // return 0 and go through. The failure thus hits the film's own files while the index can
    // still be written.
    setFileFaultHook([](const char* operation, const QString& target) {
        return QByteArray(operation) == "write" && target.contains(QStringLiteral("/.partial-incoming-")) ? ENOSPC : 0;
    });
    const auto dropped = photos(1);
    // A starting value the import would not send, so the wait can tell an answer that has arrived
    // from one still to come, even if the answer were empty.
    QString answer = QStringLiteral("none");
    m_controller->importSources({ShelfImageSource::fromFileURL(dropped->urls().first())},
                                [&](const QString& failure) { answer = failure; });
    ASSERT_TRUE(waitUntil([&] { return answer != QStringLiteral("none"); }));
    setFileFaultHook({});
    const QString expected = foundation::localized(QStringLiteral("展示架未能存下这一项，请检查磁盘空间后重试"));
    EXPECT_EQ(answer, expected);
    EXPECT_EQ(status(), expected) << "the user is told why, without the store's temporary names";
    EXPECT_TRUE(m_controller->store().records().isEmpty());
    EXPECT_TRUE(view().cards().isEmpty()) << "no card stays for files never written";
    EXPECT_TRUE(partialFiles().isEmpty());
}

TEST_F(PhotoDrop, NothingOfAnImportStaysInTheFolderOnceItIsAnswered)
{
    // Small PNGs are prepared whole before they hang; the index write then fails.
    const auto files = twoFiles();
    breakIndexWrites();
    // The folder is listed inside the callback, at the moment of the answer. Listing it after the
    // wait would also pass if the cleanup came later. The placeholder text marks that no answer
    // has arrived.
    QStringList leftAtAnswer{QStringLiteral("never answered")};
    m_controller->importSources(
        {ShelfImageSource::fromFileURL(files->urls()[0]), ShelfImageSource::fromFileURL(files->urls()[1])},
        [&](const QString&) { leftAtAnswer = partialFiles(); });
    ASSERT_TRUE(waitUntil([&] { return leftAtAnswer != QStringList{QStringLiteral("never answered")}; }));
    setFileFaultHook({});
    EXPECT_TRUE(leftAtAnswer.isEmpty()) << leftAtAnswer.join(u' ').toStdString();
    EXPECT_TRUE(m_controller->store().records().isEmpty());
}

TEST_F(ShelfDrop, TheGlassNeverShowsWhileCollapsed)
{
    const auto files = twoFiles();
    // A collapsed shelf still accepts the drag but keeps the glass hidden. Opening it while the
    // drag goes on has to bring the glass up without another drag event.
    view().setCollapsed(true);
    ASSERT_TRUE(view().dragOperation(*files, Qt::CopyAction, 5));
    EXPECT_TRUE(view().acceptingDrop());
    EXPECT_TRUE(view().dropGlass()->isHidden());
    view().setCollapsed(false);
    EXPECT_FALSE(view().dropGlass()->isHidden());
}

TEST(DropGlass, SlotContentFollowsTheSlotHeight)
{
    struct Case {
        double height;
        bool icon;
        double diameter;
        bool subtitle;
    };
    // As the slot shrinks, content drops out in steps: at 90 the large icon and the subtitle, at
    // 80 and 77.5 a 28 point icon alone, at 70 neither. A diameter of 0 goes with no icon.
    for (const Case& c : {Case{90, true, 32, true}, Case{80, true, 28, false}, Case{70, false, 0, false},
                          Case{74.5 + 3, true, 28, false}}) {
        const DropGlassSlotContent content = dropGlassSlotContent(c.height);
        EXPECT_EQ(content.icon, c.icon) << c.height;
        EXPECT_EQ(content.iconDiameter, c.diameter) << c.height;
        EXPECT_EQ(content.subtitle, c.subtitle) << c.height;
    }
    // Without a usable slot the fallback sits 10 pt below the middle, never above 36 pt.
    EXPECT_EQ(dropGlassSlot({400, 200}, std::nullopt), QRectF(94, 66, 212, 88));
    // In a view 60 high and with the height at 44, 10 below the middle would put the top at 40 -
    // 22 = 18, so the lower bound of 36 takes over. In the case before, the top is 110 - 44 = 66,
    // which needs no bound. The width of 212 is centred: (400 - 212) / 2 = 94.
    EXPECT_EQ(dropGlassSlot({400, 60}, std::nullopt), QRectF(94, 36, 212, 44));
    // A slot 95 wide is one point too narrow and gives way to the fallback, although it is 60
    // high. The next one, 96 by 48, is used exactly as given.
    EXPECT_EQ(dropGlassSlot({400, 200}, QRectF(10, 10, 95, 60)), QRectF(94, 66, 212, 88));
    EXPECT_EQ(dropGlassSlot({400, 200}, QRectF(10, 10, 96, 48)), QRectF(10, 10, 96, 48));
}

TEST(DropGlass, ShimmersOnlyWhileTargetedVisibleAndTransparent)
{
    // The clock is registered before the glass is made, so the animation follows fake time from
    // its start and half a second passes in one step.
    auto clock = std::make_shared<platform::FakeClock>();
    platform::ScopedService<platform::Clock> clockGuard(clock);
    ShelfDropGlass glass;
    glass.overrideReduceTransparency(false);
    glass.resize(300, 140);
    glass.show();
    glass.setTargeted(true);
    EXPECT_TRUE(glass.shimmering());
    clock->advance(0.5);
    // Half a second has moved the phase past 0.4. When the target is lost it must return to 0, so
    // that the next shimmer starts from the beginning and not from a frozen middle.
    EXPECT_GT(glass.chrome()->phase(), 0.4);
    glass.setTargeted(false);
    EXPECT_FALSE(glass.shimmering());
    EXPECT_EQ(glass.chrome()->phase(), 0);

    // With transparency reduced the same target gives no shimmer; the chrome switches to its
    // opaque look and the glass adds no fill of its own.
    glass.overrideReduceTransparency(true);
    glass.setTargeted(true);
    EXPECT_FALSE(glass.shimmering());
    EXPECT_TRUE(glass.chrome()->opaqueFallback());
    EXPECT_EQ(glass.fillAlpha(), 0);
}

// Finished recordings --------------------------------------------------------------------------

TEST_F(ShelfIntake, AFinishedRecordingHangsWithItsSavedCopyAndLeavesTheShelfSwitchAlone)
{
    const QString saved = m_home.file(QStringLiteral("Recordings/Recording.mp4"));
    QDir().mkpath(QFileInfo(saved).path());
    ASSERT_TRUE(test::writeTestVideo(saved, 64, 48, 6, 10));
    FilmShelfController& c = open();
    // Two switches are set against the recording. Being paused is lifted by hanging it, as the
    // checks below show, while the preference that turns the shelf off has to stay as the user
    // left it.
    c.setPaused(true);
    m_preferences.setValue(ShelfSettings::enabled.key, false);
    // The outer optional says whether the callback has run, the inner one carries its error. An
    // answer without an error is thus an engaged outer value holding an empty inner one, and
    // *result being false means success.
    std::optional<std::optional<QString>> result;
    c.hangRecording(saved, [&](std::optional<QString> error) { result = error; });
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    ASSERT_FALSE(*result) << result->value_or(QString()).toStdString();
    ASSERT_EQ(c.store().records().size(), 1);
    const FilmRecord& record = c.store().records().first();
    EXPECT_EQ(record.mediaKind, QStringLiteral("video"));
    // The shelf keeps its own payload and also remembers the saved file, so both have to exist
    // afterwards: the recording is copied in, not moved.
    EXPECT_EQ(record.savedFilePath, saved);
    EXPECT_TRUE(QFile::exists(saved));
    EXPECT_TRUE(QFile::exists(path(record.payloadFileName())));
    EXPECT_FALSE(c.isPaused());
    EXPECT_FALSE(c.isShelfEnabled());
    EXPECT_EQ(status(), QStringLiteral("录屏已保存并挂上 · 双击播放"));

    // What is no video is refused with the probe's message; nothing is added.
    const QString text = m_home.file(QStringLiteral("Recordings/broken.mp4"));
    QFile broken(text);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a video");
    broken.close();
    result.reset();
    c.hangRecording(text, [&](std::optional<QString> error) { result = error; });
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    // Here the inner optional is filled, which means a refusal. The count stays at the one
    // recording hung before.
    EXPECT_TRUE(*result);
    EXPECT_EQ(c.store().records().size(), 1);
}

// A finished recording is reported hung (its card, the status line, the answer a quit waits for)
// only once the index holding it is on disk; an index that cannot be written is answered as a
// refusal, the recording still in its own folder.
TEST_F(ShelfIntake, AFinishedRecordingIsReportedOnlyOnceItsIndexIsOnDisk)
{
    const QString saved = m_home.file(QStringLiteral("Recordings/Recording.mp4"));
    QDir().mkpath(QFileInfo(saved).path());
    ASSERT_TRUE(test::writeTestVideo(saved, 64, 48, 6, 10));
    FilmShelfController& c = open();
    std::atomic<int> indexFsync{0}; // 0 holds it, 1 lets it through, 2 fails it
    // Singles out the fsync of index.json and lets the rest through. The loop parks the thread
    // that syncs while the test's thread goes on and looks at the shelf in between; the value has
    // to be atomic because both use it.
    setFileFaultHook([&indexFsync](const char* operation, const QString& target) {
        if (QByteArray(operation) != "fsync" || !target.endsWith(QStringLiteral("/index.json"))) {
            return 0;
        }
        while (indexFsync.load() == 0) {
            QThread::msleep(2);
        }
        return indexFsync.load() == 2 ? EIO : 0;
    });
    // The order matters: the held fsync is let through first, or waiting for the index would not
    // return, and the hook goes last, when nothing is inside it any more. It is declared after
    // indexFsync, so it runs while the value the hook refers to is still alive.
    const auto unhook = qScopeGuard([&] {
        indexFsync = 1;
        c.store().waitForIndex();
        setFileFaultHook({});
    });
    std::optional<std::optional<QString>> result;
    c.hangRecording(saved, [&](std::optional<QString> error) { result = error; });
    // The record enters the store in memory before its index is safe. This wait catches that
    // moment; the checks that follow show that nobody has been told yet.
    ASSERT_TRUE(waitUntil([&] { return c.store().records().size() == 1; }));
    QCoreApplication::processEvents();
    EXPECT_FALSE(result) << "answered while the index was on its way";
    EXPECT_TRUE(c.view().cards().isEmpty());
    EXPECT_NE(status(), QStringLiteral("录屏已保存并挂上 · 双击播放"));
    indexFsync = 1;
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    EXPECT_FALSE(*result);
    EXPECT_EQ(c.view().cards().size(), 1);
    EXPECT_EQ(status(), QStringLiteral("录屏已保存并挂上 · 双击播放"));

    // The next sync fails with EIO. The same recording is hung a second time, so the one card from
    // before is still expected and a second would be a false promise.
    indexFsync = 2;
    result.reset();
    c.hangRecording(saved, [&](std::optional<QString> error) { result = error; });
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    // Asserted and not just expected, because the next line dereferences the inner optional.
    ASSERT_TRUE(*result);
    EXPECT_EQ(**result, QStringLiteral("展示架未能写入磁盘，刚挂入的内容可能在重启后丢失"));
    EXPECT_EQ(c.view().cards().size(), 1) << "no card says the second one is kept";
    EXPECT_TRUE(QFile::exists(saved));
}

TEST_F(ShelfIntake, ARecordingIntoAFullShelfSaysWhatItPushedOff)
{
    QList<FilmRecord> records;
    // Rising times with prepend give an index of ten with the newest first, as many as the shelf
    // holds. The recording is the eleventh, so the oldest is pushed off, the count stays at 10 and
    // the status has to mention the loss.
    for (int i = 0; i < 10; ++i) {
        records.prepend(writeImageRecord(40, 30, 100 + i));
    }
    writeIndex(records);
    const QString saved = m_home.file(QStringLiteral("Recording.mp4"));
    ASSERT_TRUE(test::writeTestVideo(saved, 64, 48, 6, 10));
    FilmShelfController& c = open();
    bool done = false;
    c.hangRecording(saved, [&](std::optional<QString>) { done = true; });
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_EQ(c.store().records().size(), 10);
    EXPECT_EQ(status(), QStringLiteral("录屏已保存并挂上 · 已满 10 项，最早 1 项已被顶掉"));
}

// Images received into Downloads -----------------------------------------------------------------

TEST_F(ShelfIntake, ReceivedImagesHangUpToTenAndSayHowTheyWereKept)
{
    // onShelf is the number of films before the images arrive, and hung the number of received
    // images expected to be taken. They differ from received only when more than ten come at once.
    struct Case {
        const char* what;
        int onShelf;
        int received;
        bool keepInFinder;
        int hung;
        QString text;
    };
    const Case cases[] = {
        {"twelve into an empty shelf", 0, 12, false, 10, "已挂入 10 张隔空投送图片 · 已满 10/10，再新增将顶掉最早一项"},
        {"one kept in Downloads", 5, 1, true, 1, "已挂入并保留在访达「下载」 · 双击预览"},
        {"two into a full shelf", 10, 2, false, 2, "已挂入 2 张隔空投送图片 · 已满 10 项，最早 2 项已被顶掉"},
        {"nothing", 3, 0, false, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty folder. The controller and the store are released before
        // it is deleted, so neither can write into it or keep old records while the next index is
        // prepared.
        m_controller.reset();
        m_store.reset();
        QDir(folder()).removeRecursively();
        QDir().mkpath(folder());
        QList<FilmRecord> records;
        for (int i = 0; i < c.onShelf; ++i) {
            records.prepend(writeImageRecord(40, 30, 100 + i));
        }
        writeIndex(records);
        QDir().mkpath(m_home.file("Downloads"));
        QList<QPair<QString, QImage>> items;
        for (int i = 0; i < c.received; ++i) {
            const QString file = m_home.file(QStringLiteral("Downloads/IMG_%1.jpg").arg(i));
            // The width grows by one with each image, so a record's width tells which image it was
            // made from: image 9 is 39 wide.
            const QImage image = filledImage(30 + i, 20, Qt::darkCyan);
            ASSERT_TRUE(image.save(file, "jpeg"));
            items.append({file, image});
        }
        FilmShelfController& controller = open();
        std::optional<QSet<QString>> hung;
        controller.hangAirDropItems(items, c.keepInFinder, [&hung](const QSet<QString>& paths) { hung = paths; });
        ASSERT_TRUE(waitUntil([&] { return hung.has_value(); }));
        EXPECT_EQ(hung->size(), c.hung);
        // The shelf holds ten: 5 + 1 gives 6, 0 + 10 gives 10, and 10 + 2 stays at 10 because two
        // old films are pushed off. With nothing received the three films remain, and the callback
        // still answers, with an empty set.
        EXPECT_EQ(controller.store().records().size(), std::min(10, c.onShelf + c.hung));
        EXPECT_EQ(status(), c.text);
        if (c.hung > 0) {
            // Newest first: the last item hung leads, and its card was made from the image.
            const FilmRecord& newest = controller.store().records().first();
            // With ten of twelve hung, the newest is image 9 and its width is 30 + 10 - 1 = 39.
            // The images are therefore taken from the front of the list, and those past the tenth
            // are left out.
            EXPECT_EQ(newest.width, 30 + c.hung - 1);
            EXPECT_TRUE(hung->contains(items[c.hung - 1].first));
            // Item 10 is the first one past the limit. In cases with fewer items value(10) gives a
            // default pair, whose path was not among those passed in, so the check holds there
            // too.
            EXPECT_FALSE(hung->contains(items.value(10).first));
            EXPECT_FALSE(controller.thumbnails().cachedOrLoad(newest).isNull()) << "the card needs no decode";
        }
    }
}

// Received images are reported kept (cards, status line, and their originals moved out of
// Downloads) only once the index holding them is on disk; an index that cannot be written
// leaves the originals where they are.
TEST_F(ShelfIntake, ReceivedImagesLeaveDownloadsOnlyOnceTheirIndexIsOnDisk)
{
    FilmShelfController& controller = open();
    std::atomic<int> indexFsync{0}; // 0 holds it, 1 lets it through, 2 fails it
    // The same gate as for recordings: the sync of the index is held, let through or failed by the
    // value, and other file operations are not affected.
    setFileFaultHook([&indexFsync](const char* operation, const QString& target) {
        if (QByteArray(operation) != "fsync" || !target.endsWith(QStringLiteral("/index.json"))) {
            return 0;
        }
        while (indexFsync.load() == 0) {
            QThread::msleep(2);
        }
        return indexFsync.load() == 2 ? EIO : 0;
    });
    // Lets the held sync through before waiting for it, then takes the hook away. Any other order
    // could hang the test when an assertion ends it early.
    const auto unhook = qScopeGuard([&] {
        indexFsync = 1;
        controller.store().waitForIndex();
        setFileFaultHook({});
    });
    QDir().mkpath(m_home.file("Downloads"));
    // Saves a small JPEG under Downloads and returns it as a list of one path with its decoded
    // picture, the form in which the controller takes received images.
    const auto receive = [&](const QString& name) {
        const QString file = m_home.file("Downloads/" + name);
        const QImage image = filledImage(30, 20, Qt::darkCyan);
        EXPECT_TRUE(image.save(file, "jpeg"));
        return QList<QPair<QString, QImage>>{{file, image}};
    };
    std::optional<QSet<QString>> hung;
    const auto items = receive("IMG_1.jpg");
    controller.hangAirDropItems(items, false, [&hung](const QSet<QString>& paths) { hung = paths; });
    ASSERT_TRUE(waitUntil([&] { return controller.store().records().size() == 1; }));
    QCoreApplication::processEvents();
    // The returned paths tell the caller which originals may leave Downloads. An answer at this
    // point could cost the user the picture if the index were then lost.
    EXPECT_FALSE(hung) << "told to trash the original while its index was on its way";
    EXPECT_TRUE(controller.view().cards().isEmpty());
    indexFsync = 1;
    ASSERT_TRUE(waitUntil([&] { return hung.has_value(); }));
    EXPECT_EQ(*hung, QSet<QString>{items.first().first});
    EXPECT_EQ(controller.view().cards().size(), 1);
    EXPECT_EQ(status(), QStringLiteral("已挂入隔空投送图片 · 双击预览"));

    indexFsync = 2;
    hung.reset();
    controller.hangAirDropItems(receive("IMG_2.jpg"), false, [&hung](const QSet<QString>& paths) { hung = paths; });
    ASSERT_TRUE(waitUntil([&] { return hung.has_value(); }));
    // An empty set is still an answer: it means that none of the originals may be moved. The
    // status gives the reason.
    EXPECT_TRUE(hung->isEmpty()) << "the original stays in Downloads";
    EXPECT_EQ(status(), QStringLiteral("展示架未能写入磁盘，刚挂入的内容可能在重启后丢失"));
}

// The capture button's modes --------------------------------------------------------------------

TEST(CaptureModes, ThePickerOffersTheOtherModesInCyclicOrder)
{
    using M = ShelfCaptureMode;
    struct Case {
        bool recording;
        M current;
        QList<M> offered;
    };
    // The cycle runs region, long shot, region recording and back to region, and the offers start
    // after the current mode. Without recording two modes remain, and a current mode of recording
    // is treated as region, so it offers the long shot.
    for (const Case& c :
         {Case{true, M::region, {M::longShot, M::recordRegion}}, Case{true, M::longShot, {M::recordRegion, M::region}},
          Case{true, M::recordRegion, {M::region, M::longShot}}, Case{false, M::region, {M::longShot}},
          Case{false, M::longShot, {M::region}}, Case{false, M::recordRegion, {M::longShot}}}) {
        EXPECT_EQ(captureModeAlternatives(c.recording, c.current), c.offered) << int(c.current) << c.recording;
    }
}

TEST_F(ShelfIntake, ChoosingAModeStoresItAndAPickerFollowsIt)
{
    FilmShelfController& c = open();
    c.reveal(10);
    c.captureButton().openPicker();
    FilmShelfView& v = c.view();
    ASSERT_TRUE(v.capturePickerOpen());
    // The stored mode is still region, so the picker offers the two others in their cyclic order.
    // Index 1 below is therefore the recording. While it is open, the paste and manage buttons
    // give up their place.
    EXPECT_EQ(v.captureOptionModes(),
              (QList<ShelfCaptureMode>{ShelfCaptureMode::longShot, ShelfCaptureMode::recordRegion}));
    EXPECT_TRUE(v.pasteButton()->isHidden());
    EXPECT_TRUE(v.manageButton()->isHidden());

    Q_EMIT v.captureOptionButtons()[1]->triggered(); // record
    EXPECT_FALSE(v.capturePickerOpen());
    // The preference holds "record" and not the name of the enum value. The same text is what the
    // capture test below writes to start in that mode.
    EXPECT_EQ(m_preferences.stringValue(ShelfSettings::captureMode.key), QStringLiteral("record"));
    EXPECT_EQ(v.captureButton()->symbol(), QStringLiteral("record.circle"));
    EXPECT_EQ(status(), QStringLiteral("已切换为选区录屏"));

    // Without region recording a chosen record is region, and the cycle alternates two modes.
    c.captureButton().setSupportsRegionRecording(false);
    c.captureButton().selectMode(ShelfCaptureMode::recordRegion);
    EXPECT_EQ(m_preferences.stringValue(ShelfSettings::captureMode.key), QStringLiteral("region"));
    EXPECT_EQ(status(), QStringLiteral("已切换为框选截图"));
    // With recording off the cycle has two members, so two steps go from region to long shot and
    // back. With three members this would end on the recording.
    c.captureButton().cycleMode();
    c.captureButton().cycleMode();
    EXPECT_EQ(m_preferences.stringValue(ShelfSettings::captureMode.key), QStringLiteral("region"));
}

TEST(PickerSpring, OvershootsOnceAndSettlesWithinHalfASecond)
{
    const Spring spring{0.72, 440, 28};
    EXPECT_EQ(springProgress(spring, 0), 0.0);
    double peak = 0;
    // Sampled every millisecond over one second to find the highest point. It has to lie above the
    // end value of 1 but under 1.05, a swing that can be seen without looking loose.
    for (double t = 0; t < 1; t += 0.001) {
        peak = std::max(peak, springProgress(spring, t));
    }
    EXPECT_GT(peak, 1.0) << "under-damped: it swings past";
    EXPECT_LT(peak, 1.05);
    const double settling = springSettlingDuration(spring);
    EXPECT_GT(settling, 0.25);
    EXPECT_LT(settling, 0.5);
    // The reported duration must not cut the motion off while it still moves: 0.2 s after it, the
    // curve has to be within 0.001 of its end.
    EXPECT_NEAR(springProgress(spring, settling + 0.2), 1.0, 0.001);
}

TEST_F(ShelfIntake, ThePickersOptionsSpringOutOfTheCaptureButtonOneAfterTheOther)
{
    FilmShelfController& c = open();
    c.reveal(10);
    FilmShelfView& v = c.view();
    c.captureButton().openPicker();
    ASSERT_TRUE(v.pickerEntranceRunning());
    ShelfActionButton* first = v.captureOptionButtons()[0];
    ShelfActionButton* second = v.captureOptionButtons()[1];
    // The distance between the two centres along x is the offset that makes an option appear on
    // top of the capture button. Its sign depends on the layout, so the later check compares
    // absolute values.
    const double dx = QRectF(v.captureButton()->geometry()).center().x() - QRectF(first->geometry()).center().x();
    ASSERT_GT(std::abs(dx), 20);
    EXPECT_DOUBLE_EQ(first->entrancePose().dx, dx) << "it starts on the capture button";
    EXPECT_DOUBLE_EQ(first->entrancePose().scale, 0.72);
    EXPECT_EQ(first->entrancePose().opacity, 0.0);
    EXPECT_FALSE(first->overhangRect().isEmpty()) << "drawn beyond its bounds meanwhile";

    // At 20 ms the first option is moving, while the second is still inside its delay of 25 ms.
    // The next step reaches 40 ms, where both are on their way.
    m_clock->advance(0.02);
    EXPECT_GT(first->entrancePose().opacity, 0.0);
    EXPECT_LT(std::abs(first->entrancePose().dx), std::abs(dx));
    EXPECT_EQ(second->entrancePose().opacity, 0.0) << "the second waits 25 ms";
    m_clock->advance(0.02);
    EXPECT_GT(second->entrancePose().opacity, 0.0);

    m_clock->advance(0.6);
    EXPECT_FALSE(v.pickerEntranceRunning());
    // At the end the pose must equal the default one exactly, not nearly, or the button would stay
    // slightly shifted or keep painting outside its bounds.
    EXPECT_EQ(first->entrancePose(), ShelfActionButton::EntrancePose{});
    EXPECT_EQ(second->entrancePose(), ShelfActionButton::EntrancePose{});
    EXPECT_TRUE(first->overhangRect().isEmpty());

    // A mode changed while it is open refreshes the offers without playing it again.
    c.captureButton().selectMode(ShelfCaptureMode::longShot);
    // Picking a mode closes the picker, so it is opened again and its entrance is played out
    // first. An entrance seen after the mode change could then only have been started by that
    // change.
    c.captureButton().openPicker();
    m_clock->advance(0.6);
    v.applyCaptureMode(ShelfCaptureMode::recordRegion);
    EXPECT_TRUE(v.capturePickerOpen());
    EXPECT_FALSE(v.pickerEntranceRunning());

    // Closing mid-way leaves every option at rest; under reduced motion they just appear.
    v.setCapturePickerOpen(false);
    c.captureButton().openPicker();
    // Closing 50 ms in catches the options under way. The pointers taken at the first opening are
    // used again here, so the picker has to keep its button objects across openings.
    m_clock->advance(0.05);
    v.setCapturePickerOpen(false);
    EXPECT_EQ(first->entrancePose(), ShelfActionButton::EntrancePose{});
    skin::setReducedMotionProvider([] { return true; });
    c.captureButton().openPicker();
    EXPECT_FALSE(v.pickerEntranceRunning());
    EXPECT_EQ(first->entrancePose(), ShelfActionButton::EntrancePose{});
    // The provider is global, so it is put back for the tests that follow.
    skin::setReducedMotionProvider(nullptr);
}

TEST_F(ShelfIntake, ACaptureClickCollapsesStoresTheModeAndAsksForIt)
{
    m_preferences.setValue(ShelfSettings::captureMode.key, QStringLiteral("record"));
    FilmShelfController& c = open();
    c.captureButton().setSupportsRegionRecording(false);
    c.reveal(10);
    // The stored mode is the recording, which is not supported here, so the click falls back to
    // region and stores that. The listeners are connected afterwards, so this click is not among
    // those counted below.
    c.captureButton().captureWithCurrentMode(); // nobody listening: still collapses and stores
    EXPECT_FALSE(c.isRevealed());
    EXPECT_EQ(m_preferences.stringValue(ShelfSettings::captureMode.key), QStringLiteral("region"));
    int regions = 0;
    int longShots = 0;
    QObject::connect(&c, &FilmShelfController::regionShotRequested, [&] { ++regions; });
    QObject::connect(&c, &FilmShelfController::longShotRequested, [&] { ++longShots; });
    c.captureButton().captureWithCurrentMode();
    c.captureButton().selectMode(ShelfCaptureMode::longShot);
    c.captureButton().captureWithCurrentMode();
    EXPECT_EQ(regions, 1);
    EXPECT_EQ(longShots, 1);
}

// PDF actions ----------------------------------------------------------------------------------

TEST_F(ShelfIntake, APdfCardHangsItsPagesAndAnImageCardBecomesAPdf)
{
    const QString pdf = m_home.file(QStringLiteral("Quarterly.pdf"));
    test::writeBytes(pdf, test::minimalPdf({{}, {}, {}}));
    m_preferences.setValue(QStringLiteral("screenshotSaveFolder"), m_home.file(QStringLiteral("Shots")));
    FilmShelfController& c = open();
    FilmStore& store = c.store();
    // The PDF goes straight into the store, past the controller, which is why the cards have to be
    // reloaded by hand. The poster is dereferenced unchecked because the document was made just
    // above and is known to be readable.
    const QUuid pdfID = store.importFile(pdf, *poster::pdfPoster(pdf), false);
    c.reloadCards();

    const ShelfPdfActions::PagesHung hung = c.pdfActions().convertPDFToImages(pdfID);
    EXPECT_EQ(hung.hung, 3);
    EXPECT_EQ(hung.total, 3);
    // Three pages join the PDF they came from, which stays on the shelf: 1 + 3 = 4. The first page
    // becomes the selection, as the status tells the user that pasting gives page 1.
    EXPECT_EQ(store.records().size(), 4);
    EXPECT_EQ(c.selectedID(), hung.ids.value(0));
    // The Chinese text names the key as a Linux keyboard has it.
    EXPECT_EQ(status(), QStringLiteral("已将 PDF 3 页转为图片挂上架 · Ctrl+V 粘贴第 1 页"));

    // An image card: the PDF lands in the screenshot folder and hangs as a file.
    const std::optional<QString> written = c.pdfActions().convertImageToPDF(hung.ids.first());
    ASSERT_TRUE(written);
    EXPECT_TRUE(written->startsWith(m_home.file(QStringLiteral("Shots/"))));
    // The new PDF is selected, and its id is found through the selection because the call returns
    // only the written path. The last refusal below relies on the same selection.
    EXPECT_TRUE(store.record(*c.selectedID())->isPDF());
    EXPECT_EQ(status(), QStringLiteral("已转为 PDF 并挂上架 · Ctrl+V 粘贴"));

    // What is no PDF, or no image, is refused with its text and changes nothing.
    const qsizetype before = store.records().size();
    c.pdfActions().convertPDFToImages(hung.ids.first());
    EXPECT_EQ(status(), QStringLiteral("无法读取此 PDF（可能已加密或已损坏）"));
    // The selected film is the PDF made above, so this asks for a PDF of a PDF. It also relies on
    // the refused call before it having left the selection in place.
    EXPECT_FALSE(c.pdfActions().convertImageToPDF(*c.selectedID()));
    EXPECT_EQ(status(), QStringLiteral("PDF 转换失败"));
    EXPECT_EQ(store.records().size(), before);
}

// One page reads as one page in English, on the shelf and in an export.
TEST_F(ShelfIntake, AOnePagePdfIsNotCountedAsPages)
{
    const QString pdf = m_home.file(QStringLiteral("Letter.pdf"));
    test::writeBytes(pdf, test::minimalPdf({{}}));
    m_preferences.setValue(QStringLiteral("screenshotSaveFolder"), m_home.file(QStringLiteral("Shots")));
    foundation::overrideUILanguagesForTesting(QStringList{QStringLiteral("en")});
    FilmShelfController& c = open();
    const QUuid pdfID = c.store().importFile(pdf, *poster::pdfPoster(pdf), false);
    c.reloadCards();

    EXPECT_EQ(c.pdfActions().convertPDFToImages(pdfID).hung, 1);
    EXPECT_EQ(status(), QStringLiteral("Hung 1 PDF page as an image · Ctrl+V pastes it"));
    const std::optional<QString> folder = c.pdfActions().exportPDFPages(pdfID, std::nullopt, false);
    // Lifted before the assertion, because a failed ASSERT returns from the test and would leave
    // English on for the ones that follow. The status was already composed in English by then and
    // is only read afterwards.
    foundation::overrideUILanguagesForTesting(std::nullopt);
    ASSERT_TRUE(folder);
    // The call returns the folder it exported to, and the status names just its last part, so the
    // expected text is built from the returned path.
    EXPECT_EQ(status(), QStringLiteral("Exported 1 page to “%1”").arg(QFileInfo(*folder).fileName()));
}

// Opening an image file ------------------------------------------------------------------------

TEST(OpenedImage, RefusesFoldersHugeFilesAndWhatDoesNotDecode)
{
    vq::test::TempHome home;
    const QString png = home.file(QStringLiteral("shot.png"));
    {
        QFile out(png);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(foundation::pngData(filledImage(30, 20, Qt::blue)));
    }
    EXPECT_EQ(loadOpenedImage(png).size(), QSize(30, 20));

    const QString huge = home.file(QStringLiteral("huge.png"));
    {
        QFile out(huge);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(foundation::pngData(filledImage(30, 20, Qt::blue)));
        // The file starts as a valid PNG and is then stretched to one byte over the limit. It is
        // thus the size that is refused, not the content.
        ASSERT_TRUE(out.resize(kMaxOpenedImageBytes + 1));
    }
    const QString garbage = home.file(QStringLiteral("garbage.png"));
    {
        QFile out(garbage);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("not an image at all");
    }
    // A folder with an image's name: the extension must not be enough to try opening it.
    const QString folder = home.file(QStringLiteral("folder.png"));
    QDir().mkpath(folder);
    for (const QString& path : {huge, garbage, folder, home.file(QStringLiteral("missing.png"))}) {
        try {
            loadOpenedImage(path);
            // Reached when no exception came. It records the failure and lets the loop go on, so
            // the remaining paths are still tried. All four cases share one message, which tells
            // the user no more than that the image cannot be opened.
            ADD_FAILURE() << "opened " << path.toStdString();
        } catch (const foundation::PirkError& error) {
            EXPECT_EQ(error.message(), QStringLiteral("无法打开图片")) << path.toStdString();
        }
    }
}

} // namespace
} // namespace vq::shelf
