// The shelf's multi-selection with its actions: comparing, sending and stitching.
#include "StoreFixture.h"

#include "platform/FakeClipboard.h"
#include "platform/FakeHaptics.h"
#include "platform/FakeScreens.h"
#include "platform/FakeSoundOutput.h"
#include "platform/Preferences.h"
#include "platform/Services.h"
#include "shelf/controller/DeferredImageWrites.h"
#include "shelf/controller/FilmShelfController.h"
#include "shelf/controller/ShelfSelection.h"
#include "shelf/controller/ShelfStitchHandOff.h"
#include "shelf/controller/ShelfSettings.h"
#include "shelf/store/FileSystem.h"
#include "shelf/views/FilmCard.h"
#include "shelf/views/FilmShelfView.h"
#include "shelf/views/ShelfStatusView.h"
#include "skin/toolbar/SliderSettings.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <QThread>
#include <QElapsedTimer>
#include <QFile>
#include <QThreadPool>

namespace vq::shelf {
namespace {

using test::waitUntil;

// Runs a real controller on a store folder while screens, clipboard, sound and haptics are
// replaced by fakes for the life of each test. Preferences are kept in memory, so a test can read
// what was remembered and set values of its own.
class ShelfSelection : public test::StoreFixture {
protected:
    ShelfSelection() { m_screens->setMouseLocation({720, 450}); }

    // Image records oldest first (the store keeps newest first), of these widths.
    QList<FilmRecord> storeImages(const QList<int>& widths)
    {
        QList<FilmRecord> records;
        for (qsizetype i = 0; i < widths.size(); ++i) {
            // Prepending puts the last width first: {40, 50, 60} is stored as 60, 50, 40 with the
            // values 102, 101, 100. The returned list is turned round again, so r[0] is the oldest
            // and has the first width.
            records.prepend(writeImageRecord(widths[i], 30, 100 + double(i)));
        }
        // The index has to be on disk before the controller is made, since the controller is given
        // only the folder to find its records in.
        writeIndex(records);
        QList<FilmRecord> oldestFirst(records.crbegin(), records.crend());
        m_controller = std::make_unique<FilmShelfController>(folder(), m_preferences);
        QObject::connect(m_controller.get(), &FilmShelfController::compareRequested,
                         [this](const QList<QUuid>& ids, const QList<QImage>&) { compared = ids; });
        return oldestFirst;
    }

    QString status() const { return m_controller->view().statusPill()->stringValue(); }
    // The number shown on a card, which is its place in the choice. No value comes back for a card
    // without a number and also for an id that has no card.
    std::optional<int> numberOf(const QUuid& id) const
    {
        for (FilmCard* card : m_controller->view().cards()) {
            if (card->record().id == id) {
                return card->comparisonIndex();
            }
        }
        return std::nullopt;
    }

    std::shared_ptr<platform::FakeScreens> m_screens = std::make_shared<platform::FakeScreens>();
    platform::ScopedService<platform::Screens> m_screensGuard{m_screens};
    platform::ScopedService<platform::Clipboard> m_clipboardGuard{std::make_shared<platform::FakeClipboard>()};
    platform::ScopedService<platform::SoundOutput> m_soundGuard{std::make_shared<platform::FakeSoundOutput>()};
    platform::ScopedService<platform::Haptics> m_hapticsGuard{std::make_shared<platform::FakeHaptics>()};
    platform::MemoryPreferences m_preferences;
    // Declared after the service guards and the preferences, so it is destroyed before them and
    // still finds them in place while it goes.
    std::unique_ptr<FilmShelfController> m_controller;
    QList<QUuid> compared;
};

// Numbers follow the order of choosing, not the order on the shelf, and they close up when one is
// taken out.
TEST_F(ShelfSelection, numbersFollowTheChoiceAndTheComparisonGetsItsOrder)
{
    const QList<FilmRecord> r = storeImages({40, 50, 60});
    m_controller->selection().toggle(r[0].id);
    m_controller->selection().toggle(r[2].id);
    m_controller->selection().toggle(r[1].id);
    EXPECT_TRUE(m_controller->selection().isSelectMode());
    // Chosen as 0, 2, 1 the cards carry 1, 2, 3. Toggling card 2 again removes it, and card 1
    // moves from 3 to 2.
    m_controller->selection().toggle(r[2].id);
    EXPECT_EQ(numberOf(r[0].id), 1);
    EXPECT_EQ(numberOf(r[1].id), 2);
    EXPECT_EQ(numberOf(r[2].id), std::nullopt);

    // A comparison that goes through hands over the ids in their numbered order, ends select mode,
    // empties the choice and is remembered as the last action.
    m_controller->selection().compare();
    EXPECT_EQ(compared, (QList<QUuid>{r[0].id, r[1].id}));
    EXPECT_FALSE(m_controller->selection().isSelectMode());
    EXPECT_TRUE(m_controller->selection().ids().isEmpty());
    EXPECT_EQ(m_preferences.stringValue(ShelfSettings::lastMultiAction.key), QStringLiteral("compare"));
}

// Tries both limits from the outside, with one image and with five. A refusal must leave the
// choice alone, so that the user can correct it by a single toggle instead of starting again.
TEST_F(ShelfSelection, compareTakesTwoToFourAndKeepsARefusedChoice)
{
    const QList<FilmRecord> r = storeImages({40, 41, 42, 43, 44});
    m_controller->selection().enterSelectMode(r[0].id);
    m_controller->selection().compare();
    EXPECT_EQ(status(), QStringLiteral("请至少选择 2 张图片"));
    for (int i = 1; i < 5; ++i) {
        m_controller->selection().toggle(r[i].id);
    }
    m_controller->selection().compare();
    EXPECT_EQ(status(), QStringLiteral("同步对比最多支持 4 张（已选 5 张）"));
    EXPECT_EQ(m_controller->selection().ids().size(), 5);
    EXPECT_TRUE(compared.isEmpty());
    // Taking out the fifth leaves four, the largest number allowed, and the same call now
    // succeeds.
    m_controller->selection().toggle(r[4].id);
    m_controller->selection().compare();
    EXPECT_EQ(compared.size(), 4);
}

TEST_F(ShelfSelection, sendingReportsItUnavailableAndKeepsTheChoice)
{
    const QList<FilmRecord> r = storeImages({40, 50});
    // With nothing chosen the status asks for an image: the choice is checked before the service,
    // so this message wins although sending is unavailable too.
    EXPECT_FALSE(m_controller->selection().airDrop());
    EXPECT_EQ(status(), QStringLiteral("请至少选择 1 张图片"));
    m_controller->selection().toggle(r[1].id);
    EXPECT_FALSE(m_controller->selection().airDrop());
    EXPECT_EQ(status(), QStringLiteral("当前无法使用隔空投送，请确认已开启 Wi-Fi 与蓝牙"));
    EXPECT_EQ(m_controller->selection().ids(), QList<QUuid>{r[1].id});
    EXPECT_TRUE(m_controller->selection().isSelectMode());
}

TEST_F(ShelfSelection, selectModeNeedsAnImage)
{
    writeIndex({});
    m_controller = std::make_unique<FilmShelfController>(folder(), m_preferences);
    m_controller->selection().enterSelectMode();
    EXPECT_FALSE(m_controller->selection().isSelectMode());
    EXPECT_EQ(status(), QStringLiteral("展示架上还没有可选的图片"));
}

TEST_F(ShelfSelection, stitchUsesTheChoiceInOrderElseEveryImageOldestFirst)
{
    const QList<FilmRecord> r = storeImages({400, 410, 420});
    // Two lists for two moments: the opener is called while stitch() runs, and the signal comes
    // later with the finished picture.
    QList<FilmShelfController::StitchPreview> opened;
    QList<FilmShelfController::StitchPreview> previews;
    m_controller->stitching().setPreviewOpener(
        [&opened](const FilmShelfController::StitchPreview& p) { opened.append(p); });
    QObject::connect(m_controller.get(), &FilmShelfController::stitchComposed,
                     [&previews](const FilmShelfController::StitchPreview& p) { previews.append(p); });

    // One chosen image is no choice: every image, oldest first, and the last action stays.
    m_controller->selection().toggle(r[2].id);
    const auto all = m_controller->stitching().stitch(stitching::Direction::vertical);
    ASSERT_TRUE(all);
    // The preview opens at once on the stand-in; the film is hung once it is composed.
    ASSERT_EQ(opened.size(), 1);
    ASSERT_TRUE(opened[0].standIn);
    EXPECT_TRUE(opened[0].image.isNull());
    // The id is handed out before its record exists, so a caller must expect to find nothing in
    // the store under it until the picture is composed.
    EXPECT_EQ(m_controller->store().record(*all), nullptr);
    ASSERT_TRUE(waitUntil([&] { return previews.size() == 1; }));
    QList<int> widths;
    for (const QImage& image : previews[0].sources) {
        widths.append(image.width());
    }
    EXPECT_EQ(widths, (QList<int>{400, 410, 420}));
    EXPECT_FALSE(m_preferences.stringValue(ShelfSettings::lastMultiAction.key));
    EXPECT_EQ(previews[0].gap, 10);
    EXPECT_EQ(previews[0].background, skin::StitchBackgroundColor::white());
    EXPECT_EQ(opened[0].standIn->size, previews[0].image.size());
    const FilmRecord* hung = m_controller->store().record(*all);
    ASSERT_NE(hung, nullptr);
    EXPECT_EQ(QSize(int(hung->width), int(hung->height)), previews[0].image.size());
    EXPECT_FALSE(m_controller->selection().isSelectMode());

    // A stored gap of 500 is out of range and is brought down to 80 when it is used, as the check
    // on the second preview shows.
    m_preferences.setValue(skin::kStitchGapSetting.key, 500);
    m_preferences.setValue(skin::kStitchBackgroundColorSetting.key, QStringLiteral("transparent"));
    // Two chosen images do count as a choice, and they are stitched as chosen: 420 first, then
    // 400, although the 400 is older.
    m_controller->selection().toggle(r[2].id);
    m_controller->selection().toggle(r[0].id);
    ASSERT_TRUE(m_controller->stitching().stitch(stitching::Direction::horizontal));
    ASSERT_TRUE(waitUntil([&] { return previews.size() == 2; }));
    EXPECT_EQ(previews[1].sources[0].width(), 420);
    EXPECT_EQ(previews[1].sources[1].width(), 400);
    EXPECT_EQ(previews[1].gap, 80);
    // The first image covers x = 0 to 419 and the gap of 80 follows, so x = 460 is its middle. The
    // pixel at x = 10 lies in the first image and must be opaque.
    EXPECT_EQ(qAlpha(previews[1].image.pixel(420 + 40, 15)), 0) << "a transparent gap stays clear";
    EXPECT_EQ(qAlpha(previews[1].image.pixel(10, 15)), 255);
    EXPECT_EQ(m_preferences.stringValue(ShelfSettings::lastMultiAction.key), QStringLiteral("stitchHorizontal"));
}

TEST_F(ShelfSelection, aStitchThatCannotBeReadOrIsCancelledHangsNothing)
{
    const QList<FilmRecord> r = storeImages({400, 410});
    QList<QUuid> failed;
    QList<FilmShelfController::StitchPreview> previews;
    m_controller->stitching().setPreviewOpener([](const FilmShelfController::StitchPreview&) {});
    QObject::connect(m_controller.get(), &FilmShelfController::stitchComposed,
                     [&previews](const FilmShelfController::StitchPreview& p) { previews.append(p); });
    QObject::connect(m_controller.get(), &FilmShelfController::stitchFailed,
                     [&failed](const QUuid& id) { failed.append(id); });

    // Cancelled while composing: the composition is dropped when it arrives.
    const auto cancelled = m_controller->stitching().stitch(stitching::Direction::vertical);
    ASSERT_TRUE(cancelled);
    m_controller->stitching().cancel(*cancelled);
    // The pool has to finish and its result has to be delivered before anything is checked.
    // Otherwise the lists would be empty merely because the composition had not arrived yet.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_TRUE(previews.isEmpty());
    EXPECT_EQ(m_controller->store().record(*cancelled), nullptr);

    // A file gone before the pool reads it: the preview hears of it, the status says why.
    QFile::remove(m_controller->store().filePath(r[1].posterFileName()));
    const auto broken = m_controller->stitching().stitch(stitching::Direction::vertical);
    ASSERT_TRUE(broken);
    ASSERT_TRUE(waitUntil([&] { return !failed.isEmpty(); }));
    EXPECT_EQ(failed, QList<QUuid>{*broken});
    EXPECT_EQ(status(), QStringLiteral("拼图失败，部分图片无法读取"));
    EXPECT_EQ(m_controller->store().records().size(), 2);
    EXPECT_TRUE(previews.isEmpty());
    EXPECT_FALSE(m_controller->stitching().composing());
}

// A stitch's card says it is on the shelf: it waits until the stitched picture is written and the
// index naming it is on disk (the clipboard has it at once); a picture or an index that cannot be
// written is said instead.
TEST_F(ShelfSelection, aStitchIsShownHungOnlyOnceItIsOnDisk)
{
    // In this test the record is in the store as soon as stitch() returns; what is held back is
    // the card in the view, so the two are checked separately.
    storeImages({40, 50});
    const auto hasCard = [this](const QUuid& id) {
        const QList<FilmCard*> cards = m_controller->view().cards();
        return std::any_of(cards.cbegin(), cards.cend(), [&id](FilmCard* card) { return card->record().id == id; });
    };
    // Atomic because the index is written on another thread: the hook waits there inside the fsync
    // while the test goes on and later lets it through.
    std::atomic<int> indexFsync{0}; // 0 holds it, 1 lets it through, 2 fails it
    std::atomic<bool> pictureFails{false};
    // The hook returns 0 to let an operation pass and an error number to make it fail. It touches
    // only the writing of pictures and the fsync of the index; everything else goes ahead.
    setFileFaultHook([&](const char* operation, const QString& target) {
        if (QByteArray(operation) == "write" && target.endsWith(QStringLiteral(".png"))) {
            return pictureFails.load() ? EIO : 0;
        }
        if (QByteArray(operation) != "fsync" || !target.endsWith(QStringLiteral("/index.json"))) {
            return 0;
        }
        while (indexFsync.load() == 0) {
            QThread::msleep(2);
        }
        return indexFsync.load() == 2 ? EIO : 0;
    });
    // The order matters: the held fsync is let go first, or waitForIndex() would wait for ever,
    // and the hook is removed only once the index is through, since it refers to this test's
    // variables.
    const auto unhook = qScopeGuard([&] {
        indexFsync = 1;
        m_controller->store().waitForIndex();
        setFileFaultHook({});
    });

    const auto held = m_controller->stitching().stitch(stitching::Direction::vertical);
    ASSERT_TRUE(held);
    ASSERT_NE(m_controller->store().record(*held), nullptr);
    QCoreApplication::processEvents();
    EXPECT_FALSE(hasCard(*held)) << "shown before its picture was written";
    // The picture's write is put off on the test's clock, so without this step it would stay
    // pending and the wait below would run out.
    m_clock->advance(DeferredImageWrites::kAfterStitch);
    ASSERT_TRUE(waitUntil([&] { return !m_controller->store().hasPendingImage(*held); })) << "the picture is written";
    QCoreApplication::processEvents();
    EXPECT_FALSE(hasCard(*held)) << "shown while its index was on its way";
    indexFsync = 1;
    ASSERT_TRUE(waitUntil([&] { return hasCard(*held); }));
    EXPECT_EQ(m_controller->selectedID(), *held);

    struct Case {
        const char* what;
        int indexFsync;
        bool pictureFails;
    };
    for (const Case& c : {Case{"the index fails", 2, false}, Case{"the picture fails", 1, true}}) {
        SCOPED_TRACE(c.what);
        indexFsync = c.indexFsync;
        pictureFails = c.pictureFails;
        // Overwrites the status with something else, so that the wait below cannot be satisfied by
        // the failure message of the case before.
        m_controller->showStatus(QStringLiteral("-"), 30);
        const auto stitched = m_controller->stitching().stitch(stitching::Direction::vertical);
        ASSERT_TRUE(stitched);
        m_clock->advance(DeferredImageWrites::kAfterStitch);
        ASSERT_TRUE(
            waitUntil([&] { return status() == QStringLiteral("展示架未能写入磁盘，刚挂入的内容可能在重启后丢失"); }));
        EXPECT_NE(m_controller->selectedID(), *stitched);
        // A picture that could not be written stays pending, still held for another try. When only
        // the index failed, the picture is already on disk and nothing is pending.
        EXPECT_EQ(m_controller->store().hasPendingImage(*stitched), c.pictureFails) << "left for the quit flush";
    }
}

// With no choice made every image is used, which here is just one. The refusal comes before
// anything is hung, so the store still has its single record.
TEST_F(ShelfSelection, stitchNeedsTwoImages)
{
    storeImages({40});
    EXPECT_FALSE(m_controller->stitching().stitch(stitching::Direction::vertical));
    EXPECT_EQ(status(), QStringLiteral("请至少选择 2 张图片"));
    EXPECT_EQ(m_controller->store().records().size(), 1);
}

} // namespace
} // namespace vq::shelf
