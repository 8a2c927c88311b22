/*
 * Tests the film shelf controller end to end over a store on disk, with fake platform services and
 * a fake clock. A test usually writes records, calls open(), drives the controller, its view or
 * its window, and then checks the reveal state, the window, the status text or the fakes. Fades,
 * status timeouts and purges move with m_clock->advance(), while thumbnails are decoded on real
 * pool threads and need waitUntil(). The reveal state and the window's visibility are checked
 * separately because they can differ, during a fade or a suspension for example.
 */
#include "StoreFixture.h"

#include "foundation/PirkError.h"
#include "foundation/Png.h"
#include "foundation/SaveFolders.h"
#include "platform/FakeClipboard.h"
#include "platform/FakeHaptics.h"
#include "platform/FakeScreens.h"
#include "platform/FakeSoundOutput.h"
#include "platform/FakeWorkspace.h"
#include "platform/Preferences.h"
#include "platform/Services.h"
#include "shelf/controller/FilmShelfController.h"
#include "shelf/views/FilmCard.h"
#include "shelf/views/FilmShelfView.h"
#include "shelf/views/ShelfStatusView.h"
#include "shelf/views/ShelfWindow.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QThreadPool>

namespace vq::shelf {
namespace {

using test::filledImage;

// Waits (without sleeping blind) until the condition holds: thumbnails arrive from the pool.
bool waitUntil(const std::function<bool()>& condition)
{
    // Real time, not the fixture's clock: after 10 s the wait gives up with false, so a thumbnail
    // that never comes fails the test instead of hanging it.
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > 10'000) {
            return false;
        }
        // Both steps are needed: the pool gets up to 20 ms to finish its work, then the event loop
        // runs so that results posted to the main thread are delivered.
        QThreadPool::globalInstance()->waitForDone(20);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty, so compare against known content where
    // existence matters.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Fixture for the controller tests. Members are destroyed in reverse order, so the controller goes
// first, while the preferences and guarded services it works with still exist; keep it last. The
// guards come after the fakes because they are initialised from them.
class ShelfController : public test::StoreFixture {
protected:
    ShelfController()
        : m_screens(std::make_shared<platform::FakeScreens>()), m_clipboard(std::make_shared<platform::FakeClipboard>()),
          m_workspace(std::make_shared<platform::FakeWorkspace>()), m_screensGuard(m_screens),
          m_clipboardGuard(m_clipboard), m_workspaceGuard(m_workspace),
          m_soundGuard(std::make_shared<platform::FakeSoundOutput>()),
          m_hapticsGuard(std::make_shared<platform::FakeHaptics>())
    {
        m_screens->setMouseLocation({720, 450});
    }

    // Three image records, oldest first in the returned list (the store keeps newest first).
    QList<FilmRecord> storeThree()
    {
        // The sizes tell the records apart in the tests: in the returned list index 0 is 2880 ×
        // 1800, index 1 is 800 × 600 and index 2, the newest, is 1920 × 1080.
        QList<FilmRecord> records{writeImageRecord(1920, 1080, 300), writeImageRecord(800, 600, 200),
                                  writeImageRecord(2880, 1800, 100)};
        writeIndex(records);
        return {records[2], records[1], records[0]};
    }

    FilmShelfController& open()
    {
        // If the constructor throws, the exception reaches the test and m_controller keeps its
        // former value.
        m_controller = std::make_unique<FilmShelfController>(folder(), m_preferences);
        return *m_controller;
    }

    QString status() const { return m_controller->view().statusPill()->stringValue; }
    ShelfWindow& window() { return m_controller->window(); }

    std::shared_ptr<platform::FakeScreens> m_screens;
    std::shared_ptr<platform::FakeClipboard> m_clipboard;
    std::shared_ptr<platform::FakeWorkspace> m_workspace;
    platform::ScopedService<platform::Screens> m_screensGuard;
    platform::ScopedService<platform::Clipboard> m_clipboardGuard;
    platform::ScopedService<platform::Workspace> m_workspaceGuard;
    platform::ScopedService<platform::SoundOutput> m_soundGuard;
    platform::ScopedService<platform::Haptics> m_hapticsGuard;
    platform::MemoryPreferences m_preferences;
    std::unique_ptr<FilmShelfController> m_controller;
};

TEST_F(ShelfController, OpensTheStoreAndKeepsTheEnabledSwitch)
{
    m_preferences.setValue(FilmShelfController::kEnabledKey, false);
    open();
    EXPECT_FALSE(m_controller->isShelfEnabled()) << "a store placed elsewhere leaves the switch alone";
    // The preference is changed behind the open controller's back, so this also shows that the
    // switch is read when asked and not cached at construction.
    m_preferences.setValue(FilmShelfController::kEnabledKey, QStringLiteral("no"));
    EXPECT_TRUE(m_controller->isShelfEnabled()) << "anything but a Bool reads as enabled";
    // Closed before its folder is renamed below, so no open store is working in it.
    m_controller.reset();

    // A normal launch: the default folder, the former folder moved in, the switch stored on.
    const FilmRecord kept = writeImageRecord();
    writeIndex({kept});
    const QString legacy = m_home.file(QStringLiteral("data/Pirk/FilmShelf"));
    // rename() does not create parent folders, so the target's parent has to exist first.
    QDir().mkpath(m_home.file(QStringLiteral("data/Pirk")));
    ASSERT_TRUE(QDir().rename(folder(), legacy));
    m_preferences.setValue(FilmShelfController::kEnabledKey, false);
    // No folder argument means the default one. The single record found there can only have come
    // with the renamed folder, and the vanished former path shows it was moved, not copied.
    m_controller = std::make_unique<FilmShelfController>(std::nullopt, m_preferences);
    EXPECT_EQ(m_preferences.value(FilmShelfController::kEnabledKey), QVariant(true));
    ASSERT_EQ(m_controller->store().records().size(), 1);
    EXPECT_EQ(m_controller->store().records().first().id, kept.id);
    EXPECT_FALSE(QFileInfo::exists(legacy));

    // With the new folder in place a leftover former folder is left alone.
    m_controller.reset();
    // This time the former folder is empty; still finding one record shows that the store in the
    // new folder was opened and not replaced.
    QDir().mkpath(legacy);
    m_controller = std::make_unique<FilmShelfController>(std::nullopt, m_preferences);
    EXPECT_TRUE(QFileInfo::exists(legacy));
    EXPECT_EQ(m_controller->store().records().size(), 1);
}

TEST_F(ShelfController, AStoreThatCannotOpenLeavesNothingBehind)
{
    writeFile(QStringLiteral("index.json"), "{ not json");
    // Counted relative to the start, since other top-level widgets may already exist; an equal
    // count afterwards means the failed constructor left no shelf window.
    const auto before = QApplication::topLevelWidgets().size();
    EXPECT_THROW(open(), PirkError);
    EXPECT_EQ(QApplication::topLevelWidgets().size(), before);
}

TEST_F(ShelfController, CardsComeOldestFirstWithThumbnailsLoadedOffTheMainThread)
{
    const QList<FilmRecord> records = storeThree();
    QSet<QUuid> reported;
    open();
    const QList<FilmCard*> cards = m_controller->view().cards();
    ASSERT_EQ(cards.size(), 3);
    for (int i = 0; i < 3; ++i) {
        // Card index i matches the oldest-first list, while position() counts from 1, so the
        // newest of three is film 3 in the label checked below.
        EXPECT_EQ(cards[i]->record().id, records[i].id);
        EXPECT_EQ(cards[i]->position(), i + 1);
    }
    EXPECT_EQ(cards[2]->text(), QStringLiteral("胶片 3 · 1920 × 1080"));
    EXPECT_EQ(cards[2]->objectName(), QStringLiteral("pirk-film-") + records[2].idText());
    // The cards are fetched anew in each check, so it does not matter whether a reload keeps the
    // card objects or replaces them.
    ASSERT_TRUE(waitUntil([&] { return !m_controller->view().cards()[2]->thumbnail().isNull(); }));
    // Copies of a QImage share its cache key and a newly decoded image gets another, so an equal
    // key after the reload proves that nothing was decoded again.
    const qint64 key = m_controller->view().cards()[2]->thumbnail().cacheKey();

    m_controller->onRecordsChanged = [&](const QSet<QUuid>& ids) { reported = ids; };
    m_controller->reloadCards();
    EXPECT_EQ(reported.size(), 3);
    EXPECT_EQ(m_controller->view().cards()[2]->thumbnail().cacheKey(), key) << "an unchanged record reuses its thumbnail";

    // An edit raises the revision: the next reload decodes a new thumbnail.
    m_controller->store().updateImage(records[2].id, filledImage(1920, 1080, Qt::blue), std::nullopt);
    m_controller->reloadCards();
    // Empty straight after the reload because the decoding runs in the pool and no events have
    // been processed yet. The blue pixel below then proves that the new image was decoded.
    EXPECT_TRUE(m_controller->view().cards()[2]->thumbnail().isNull());
    ASSERT_TRUE(waitUntil([&] { return !m_controller->view().cards()[2]->thumbnail().isNull(); }));
    EXPECT_EQ(m_controller->view().cards()[2]->thumbnail().pixelColor(4, 4), QColor(Qt::blue));
}

TEST_F(ShelfController, RevealAndCollapseTransitions)
{
    storeThree();
    open();
    QList<bool> expanded;
    m_controller->onExpandedChanged = [&](bool value) { expanded.append(value); };
    const double start = m_clock->uptime();

    m_controller->reveal(5.5);
    // Hold times are not added or replaced: 5.5 s and then 1.0 s at the same clock time leave
    // start + 5.5.
    m_controller->reveal(1.0);
    EXPECT_TRUE(m_controller->revealState.revealed);
    EXPECT_EQ(m_controller->revealState.holdUntil, start + 5.5) << "the longer hold stays";
    EXPECT_TRUE(window().isVisible());
    EXPECT_FALSE(m_controller->view().collapsed());
    EXPECT_EQ(m_controller->panelLevel(), 3);
    EXPECT_EQ(expanded, QList<bool>{true});

    // Escape collapses with the exit latch; the panel fades out before it is ordered out.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    EXPECT_TRUE(window().handleKey(&escape));
    EXPECT_EQ(m_controller->revealState, ShelfRevealState::collapsed(true));
    EXPECT_TRUE(window().isVisible());
    EXPECT_EQ(expanded, (QList<bool>{true, false}));

    // A reveal during the fade-out wins: the fade's completion does nothing.
    m_controller->reveal(1.0);
    // Well past the 0.12 s fade, so a completion left over from the collapse would have hidden the
    // window by now, yet still within the 1.0 s hold.
    m_clock->advance(0.5);
    EXPECT_TRUE(window().isVisible());
    EXPECT_FALSE(m_controller->view().collapsed());

    // The handle's callback is a toggle: here it collapses the revealed shelf, and the second call
    // below reveals it again.
    m_controller->view().onCollapse();
    m_clock->advance(0.2);
    EXPECT_FALSE(window().isVisible());
    EXPECT_TRUE(m_controller->view().collapsed());
    EXPECT_EQ(window().size(), QSize(1, 1)) << "a hidden panel is parked";
    m_controller->view().onCollapse();
    EXPECT_TRUE(m_controller->revealState.revealed) << "the handle on a collapsed shelf reveals it";

    QKeyEvent quit(QEvent::KeyPress, Qt::Key_Q, Qt::ControlModifier);
    QKeyEvent quitShift(QEvent::KeyPress, Qt::Key_Q, Qt::ControlModifier | Qt::ShiftModifier);
    // A true result means the shelf swallowed the key. With Shift added the result is false, so
    // the match is on the exact modifiers.
    EXPECT_TRUE(window().handleKeyEquivalent(&quit)) << "Ctrl+Q never quits from the shelf";
    EXPECT_FALSE(window().handleKeyEquivalent(&quitShift));
}

TEST_F(ShelfController, RevealStateTransitions)
{
    const QList<FilmRecord> records = storeThree();
    open();
    // One row of the table: the starting state, an event, then the expected reveal flag, exit
    // latch and window visibility. Handle, Escape and pause set the latch when they collapse the
    // shelf; opening an image collapses it without the latch.
    struct Transition {
        const char* name;
        bool startRevealed;
        std::function<void(FilmShelfController&)> event;
        bool revealed;
        bool latch;
        bool visibleAtOnce;  // the panel right after the event (fades take 0.12 s)
    };
    const QUuid first = records[0].id;
    const Transition transitions[] = {
        {"reveal", false, [](FilmShelfController& c) { c.reveal(2.0); }, true, false, true},
        {"handle on a collapsed shelf", false, [](FilmShelfController& c) { c.view().onCollapse(); }, true, false, true},
        {"handle on a revealed shelf", true, [](FilmShelfController& c) { c.view().onCollapse(); }, false, true, true},
        {"handle while a card is pressed", true,
         [first](FilmShelfController& c) {
             // The press makes the handle's call a no-op, so the shelf stays revealed. It is
             // released inside the event, or the card would still count as pressed in the rows
             // that follow.
             c.setCardInteraction(first, true);
             c.view().onCollapse();
             c.setCardInteraction(first, false);
         },
         true, false, true},
        {"escape", true,
         [](FilmShelfController& c) {
             QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             c.window().handleKey(&escape);
         },
         false, true, true},
        {"escape on a collapsed shelf", false,
         [](FilmShelfController& c) {
             // The latch stays false: Escape on a collapsed shelf changes no state, unlike Escape
             // on a revealed one.
             QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             c.window().handleKey(&escape);
         },
         false, false, false},
        {"escape leaves multi-selection first", true,
         [first](FilmShelfController& c) {
             // The first Escape is spent on ending the selection, so the shelf itself stays
             // revealed and the latch unset.
             c.selectMode = true;
             c.comparisonSelection = {first};
             QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             c.window().handleKey(&escape);
             EXPECT_FALSE(c.selectMode);
             EXPECT_TRUE(c.comparisonSelection.isEmpty());
         },
         true, false, true},
        {"opening an image", true, [first](FilmShelfController& c) { c.openRecord(first, true); }, false, false, true},
        {"pause", true, [](FilmShelfController& c) { c.setPaused(true); }, false, true, false},
        {"suspend", true, [](FilmShelfController& c) { c.suspend(); }, true, false, false},
        {"copying an image", false, [first](FilmShelfController& c) { c.copyRecord(first); }, true, false, false},
        {"the shell collapses", true,
         [](FilmShelfController& c) {
             // Sets the state directly and applies it with false, which skips the fade; that is
             // why this row expects the window hidden at once, unlike the handle row.
             c.revealState = ShelfRevealState::collapsed(true);
             c.applyPresentation(false);
         },
         false, true, false},
    };
    for (const Transition& t : transitions) {
        // The rows share one controller, so what the suspend and pause rows leave behind is undone
        // first. The collapsed state is then applied without a fade, so no earlier animation runs
        // into the next row.
        m_controller->suspended = false;
        m_preferences.remove(FilmShelfController::kPausedKey);
        m_controller->revealState = ShelfRevealState::collapsed(false);
        m_controller->applyPresentation(false);
        if (t.startRevealed) {
            m_controller->reveal(0.5);
        }
        t.event(*m_controller);
        EXPECT_EQ(m_controller->revealState.revealed, t.revealed) << t.name;
        EXPECT_EQ(m_controller->revealState.awaitingPointerExit, t.latch) << t.name;
        EXPECT_EQ(window().isVisible(), t.visibleAtOnce) << t.name;
        // Longer than the 0.12 s fade and shorter than the 0.5 s hold, so a change seen here comes
        // from the event and not from the hold running out.
        m_clock->advance(0.2);
        // The handle on a revealed shelf is visible at once and gone now, as its reveal flag is
        // false. The last term is for the copy row: its flag is true, but the window was never
        // shown and must not appear later.
        EXPECT_EQ(window().isVisible(), t.revealed && m_controller->isActive() && t.visibleAtOnce) << t.name;
    }
}

TEST_F(ShelfController, EmptyShelfIsReportedInsteadOfRevealed)
{
    open();
    platform::ScreenRef reportedScreen;
    // Setting this callback diverts the reveal of an empty shelf: the controller reports the
    // screen and stays collapsed. Nothing was removed from this store, so there is nothing to
    // undo.
    m_controller->onEmptyShelfReveal = [&](const platform::ScreenRef& screen, bool canUndo) {
        reportedScreen = screen;
        EXPECT_FALSE(canUndo);
    };
    m_controller->reveal(3.0);
    EXPECT_TRUE(reportedScreen);
    EXPECT_FALSE(m_controller->revealState.revealed);
    EXPECT_FALSE(window().isVisible());

    m_controller->onEmptyShelfReveal = nullptr;
    m_controller->reveal(3.0);
    EXPECT_TRUE(window().isVisible()) << "without the shell's affordance the empty shelf shows";
}

TEST_F(ShelfController, SuspendPauseAndRestore)
{
    storeThree();
    open();
    m_controller->reveal(3.0);
    m_controller->suspend();
    EXPECT_TRUE(m_controller->revealState.revealed) << "suspension keeps the reveal state";
    EXPECT_FALSE(window().isVisible());
    // An interval of 0 means that no pointer tick is scheduled.
    EXPECT_EQ(m_controller->currentTickInterval(), 0);
    m_controller->reveal(3.0);
    EXPECT_FALSE(window().isVisible()) << "nothing shows while suspended";

    // Clearing the flag alone brings nothing back; the tick is scheduled and the window ordered
    // front by separate calls. The reveal state survived the suspension, so no new reveal() is
    // needed.
    m_controller->suspended = false;
    m_controller->schedulePointerTick(0.08);
    m_controller->orderFrontIfRevealed();
    EXPECT_TRUE(window().isVisible());
    EXPECT_EQ(window().windowOpacity(), 1.0) << "back without a fade";

    m_controller->setPaused(true);
    EXPECT_TRUE(m_preferences.boolValue(FilmShelfController::kPausedKey));
    EXPECT_EQ(m_controller->revealState, ShelfRevealState::collapsed(true));
    EXPECT_FALSE(window().isVisible());
    EXPECT_EQ(m_controller->currentTickInterval(), 0);
    m_controller->setPaused(false);
    EXPECT_EQ(m_controller->currentTickInterval(), 0.08);

    m_controller->setDarkCord(true);
    EXPECT_TRUE(m_controller->view().darkAppearance());
    // Written straight to the preferences, to show that the reset also removes keys this test
    // never set through the controller.
    m_preferences.setValue(QStringLiteral("vorQuell.stitchGapPx"), 20);
    m_preferences.setValue(QStringLiteral("filmShelfCollapsed"), true);
    m_controller->restoreDefaults(false);
    for (const char* key : {"vorQuell.darkShelfCord", "vorQuell.shelfPaused", "vorQuell.stitchGapPx", "filmShelfCollapsed"}) {
        // Tests that the key is gone, not that it reads false: setPaused(false) above may leave a
        // stored value, which would still count as present.
        EXPECT_FALSE(m_preferences.contains(QString::fromLatin1(key))) << key;
    }
    EXPECT_FALSE(m_controller->view().darkAppearance());
    EXPECT_FALSE(m_controller->revealState.revealed) << "no announcement, no reveal";
    EXPECT_TRUE(status().isEmpty());
    m_controller->restoreDefaults(true);
    EXPECT_TRUE(m_controller->revealState.revealed);
    EXPECT_EQ(status(), QStringLiteral("已全部恢复预设"));
}

TEST_F(ShelfController, StatusClearsAfterItsTimeAndOnlyTheLastClearCounts)
{
    storeThree();
    open();
    m_controller->showStatus(QStringLiteral("一"), 2.6);
    // The first clear is due at 2.6 s, the second at 1.0 + 2.6 = 3.6 s. At 3.0 s the second text
    // must have outlived the first clear, and at 3.7 s it must be gone.
    m_clock->advance(1.0);
    m_controller->showStatus(QStringLiteral("二"), 2.6);
    m_clock->advance(2.0);
    EXPECT_EQ(status(), QStringLiteral("二"));
    m_clock->advance(0.7);
    EXPECT_TRUE(status().isEmpty());
}

TEST_F(ShelfController, ThumbnailsArePurgedTwentySecondsAfterHiding)
{
    storeThree();
    open();
    m_controller->reveal(1.0);
    ASSERT_TRUE(waitUntil([&] { return m_controller->thumbnailCacheSize() == 3; }));
    m_controller->view().onCollapse();
    m_clock->advance(19.0);
    // Showing and hiding again restarts the count: after the next 19 s, 38 s have passed since the
    // first collapse but only 19 s since the latest.
    m_controller->reveal(1.0);
    m_controller->view().onCollapse();
    m_clock->advance(19.0);
    EXPECT_EQ(m_controller->thumbnailCacheSize(), 3) << "showing again within 20 s keeps them";

    m_controller->setCardInteraction(m_controller->view().cards()[0]->record().id, true);
    // Now 21 s after the last collapse, so the purge would be due if the card were not pressed.
    m_clock->advance(2.0);
    EXPECT_EQ(m_controller->thumbnailCacheSize(), 3) << "not while a card is pressed";
    m_controller->setCardInteraction(m_controller->view().cards()[0]->record().id, false);
    m_controller->reveal(1.0);
    m_controller->view().onCollapse();
    // Leaves half a second beyond the 20 s, enough even if the count begins after the 0.12 s fade.
    m_clock->advance(20.5);
    EXPECT_EQ(m_controller->thumbnailCacheSize(), 0);
    for (const FilmCard* card : m_controller->view().cards()) {
        // The cards must drop their images as well, since a card holding one would keep its memory
        // alive after the cache is emptied.
        EXPECT_TRUE(card->thumbnail().isNull());
    }
    m_controller->reveal(1.0);
    EXPECT_TRUE(waitUntil([&] { return m_controller->thumbnailCacheSize() == 3; })) << "refilled on the next show";
}

TEST_F(ShelfController, CopyPutsTheStoredPNGOnTheClipboard)
{
    const QList<FilmRecord> records = storeThree();
    open();
    const double now = m_clock->uptime();
    m_controller->view().cards()[0]->click();  // the card's button action copies
    // Compared byte for byte with the stored file, so an image that was encoded again would not
    // pass.
    EXPECT_EQ(m_clipboard->read(QStringLiteral("image/png")), readFile(path(records[0].posterFileName())));
    EXPECT_EQ(status(), QStringLiteral("已复制 · ⌘V 粘贴"));
    EXPECT_EQ(m_controller->selectedID, records[0].id);
    EXPECT_TRUE(m_controller->revealState.revealed) << "the shelf stays up";
    EXPECT_GE(m_controller->revealState.holdUntil, now + 0.9);
    EXPECT_FALSE(window().isVisible()) << "without re-applying the presentation";

    // An unwritten edit is written first, so the copy holds it.
    m_controller->store().updateImage(records[1].id, filledImage(800, 600, Qt::green), std::nullopt);
    m_controller->copyRecord(records[1].id);
    const QByteArray copied = *m_clipboard->read(QStringLiteral("image/png"));
    EXPECT_EQ(copied, readFile(path(records[1].posterFileName())));
    // Equal bytes would also hold if both were still the old image; the green pixel shows that the
    // edit reached the file and the clipboard.
    EXPECT_EQ(QImage::fromData(copied).pixelColor(1, 1), QColor(Qt::green));
}

TEST_F(ShelfController, CopyRefusesWhatIsNotAPNGAndReportsRefusals)
{
    const QList<FilmRecord> records = storeThree();
    open();
    QFile poster(path(records[0].posterFileName()));
    ASSERT_TRUE(poster.open(QIODevice::WriteOnly));
    poster.write("GIF89a not a png");
    // Closing flushes the buffered text, so the copy below reads the replaced content.
    poster.close();
    m_controller->copyRecord(records[0].id);
    EXPECT_EQ(status(), QStringLiteral("复制失败，请重试"));
    // Both refusals show the same text, so the count of attempts is what tells them apart: here
    // the content was rejected before the clipboard was touched.
    EXPECT_EQ(m_clipboard->writeAttempts(), 0) << "the clipboard is left alone";
    EXPECT_FALSE(m_controller->revealState.revealed);

    m_clipboard->refuseWrites(true);
    // Clears the earlier message, so the text checked next must come from the next copy.
    m_controller->showStatus(QString(), 1);
    m_controller->copyRecord(records[1].id);
    EXPECT_EQ(status(), QStringLiteral("复制失败，请重试"));

    m_controller->showStatus(QString(), 1);
    m_controller->copyRecord(QUuid::createUuid());
    EXPECT_TRUE(status().isEmpty()) << "an unknown record does nothing";
}

TEST_F(ShelfController, CopyOfAVideoHandsOutItsFile)
{
    FilmRecord video = writeImageRecord(1280, 720);
    // The poster's name is asked from the record, whose kind changes below, so the old file is
    // removed and a poster is written under the name the changed record gives.
    QFile::remove(path(video.posterFileName()));
    video.mediaKind = QStringLiteral("video");
    video.payloadExtension = QStringLiteral("mp4");
    writeFile(video.posterFileName(), pngData(filledImage(1280, 720)));
    writeFile(video.payloadFileName(), "movie bytes");
    writeIndex({video});
    open();
    m_controller->copyRecord(video.id);
    const auto uris = m_clipboard->read(QStringLiteral("text/uri-list"));
    ASSERT_TRUE(uris);
    // Entries in a URI list end with a line break, which has to go before the URL is parsed.
    const QString file = QUrl::fromEncoded(uris->trimmed()).toLocalFile();
    // Content and ending are checked, not the path, so the test does not depend on where the file
    // handed out lies.
    EXPECT_EQ(readFile(file), "movie bytes");
    EXPECT_TRUE(file.endsWith(QStringLiteral(".mp4")));
    EXPECT_EQ(status(), QStringLiteral("已复制录屏文件 · ⌘V 粘贴"));
    EXPECT_FALSE(m_controller->revealState.revealed) << "files leave the reveal state alone";

    m_controller->openRecord(video.id, true);
    ASSERT_EQ(m_workspace->opened().size(), 1);
    EXPECT_EQ(readFile(m_workspace->opened().first().toLocalFile()), "movie bytes");
}

TEST_F(ShelfController, SaveWritesIntoTheScreenshotFolder)
{
    const QList<FilmRecord> records = storeThree();
    const QString shots = m_home.file(QStringLiteral("Shots"));
    m_preferences.setValue(kScreenshotSaveFolderKey, shots);
    open();
    const QString saved = m_controller->saveToDefaultFolder(records[2].id);
    EXPECT_TRUE(saved.startsWith(shots + u'/'));
    EXPECT_EQ(readFile(saved), readFile(path(records[2].posterFileName())));
    EXPECT_EQ(status(), QStringLiteral("已保存到「Shots」"));
    EXPECT_EQ(m_controller->selectedID, records[2].id);

    FilmCard* card = m_controller->view().cards()[0];
    // Removed from the store without reloading the cards, so the card still holds a record that
    // the store no longer knows and saving it has to fail.
    m_controller->store().remove(card->record().id);
    card->saveFilm(card->record());
    EXPECT_EQ(status(), QStringLiteral("保存失败，内容仍在架上"));
}

TEST_F(ShelfController, OpenHandsTheImageOverAndCollapses)
{
    const QList<FilmRecord> records = storeThree();
    open();
    m_controller->reveal(3.0);
    // The flag chooses the callback: true goes to onEdit and false to onRecall, as the two calls
    // further down show.
    m_controller->openRecord(records[0].id, true);
    EXPECT_FALSE(m_controller->revealState.revealed) << "even with no callbacks set";
    EXPECT_TRUE(m_controller->lastRecallAnchor) << "the card's place on the screen";

    QUuid editedId;
    QSize editedSize;
    bool recalled = false;
    m_controller->onEdit = [&](const QUuid& id, const QImage& image) {
        editedId = id;
        editedSize = image.size();
    };
    m_controller->onRecall = [&](const QUuid&, const QImage&) { recalled = true; };
    m_controller->openRecord(records[2].id, true);
    EXPECT_EQ(editedId, records[2].id);
    // The stored image's full size, so the callback received the image itself and not a thumbnail.
    EXPECT_EQ(editedSize, QSize(1920, 1080));
    EXPECT_FALSE(recalled);
    m_controller->openRecord(records[1].id, false);
    EXPECT_TRUE(recalled);
}

TEST_F(ShelfController, RevealShowsTheRightFileInTheFileManager)
{
    FilmRecord saved = writeImageRecord();
    const QString savedCopy = m_home.file(QStringLiteral("copy.png"));
    QFile::copy(path(saved.posterFileName()), savedCopy);
    // The record's own file and the saved copy both exist here; the saved copy is the one to be
    // shown.
    saved.savedFilePath = savedCopy;
    FilmRecord moved = writeImageRecord();
    QFile::remove(path(moved.posterFileName()));
    moved.mediaKind = QStringLiteral("folder");
    moved.originalFileName = QStringLiteral("gone");
    writeFile(moved.posterFileName(), pngData(filledImage(40, 30)));
    // Nothing is created at this path, so the source counts as vanished, while savedFilePath still
    // names a real file that could wrongly be picked instead.
    moved.externalSourcePath = m_home.file(QStringLiteral("gone"));
    moved.savedFilePath = savedCopy;
    writeIndex({saved, moved});
    open();
    m_controller->revealRecordInFinder(saved.id);
    EXPECT_EQ(m_workspace->revealed(), QStringList{savedCopy});
    m_controller->revealRecordInFinder(moved.id);
    EXPECT_EQ(m_workspace->revealed().size(), 1) << "a vanished source is not replaced by the saved copy";
}

TEST_F(ShelfController, DragOutNoticeOnlyForCopies)
{
    const QList<FilmRecord> records = storeThree();
    open();
    m_controller->dragFinished(records[0], Qt::MoveAction);
    EXPECT_TRUE(status().isEmpty());
    // Both flags are set, so the copy action is tested as a bit in the set and not by equality; a
    // move alone gave no notice above.
    m_controller->dragFinished(records[0], Qt::CopyAction | Qt::MoveAction);
    EXPECT_EQ(status(), QStringLiteral("已拖出图片"));
}

} // namespace
} // namespace vq::shelf
