/*
 * Drives a FilmShelfController on fake screens, clipboard and workspace, and checks its store,
 * cards, window, status line and stored settings. A test first writes image files and an index
 * where it needs records, then calls open(), because the controller reads the store as it is
 * built. Fades, status texts and the purge of thumbnails follow the fixture's clock, which a test
 * advances by hand. Decodes, file copies and imports end on their own time, so a test polls for
 * them with waitUntil(). The preferences belong to the fixture and carry over from one controller
 * to the next.
 */
#include "StoreFixture.h"

#include "foundation/PirkError.h"
#include "foundation/Png.h"
#include "foundation/SaveFolders.h"
#include "platform/Compositing.h"
#include "platform/FakeClipboard.h"
#include "platform/FakePointer.h"
#include "platform/FakeHaptics.h"
#include "platform/FakeScreens.h"
#include "platform/FakeSoundOutput.h"
#include "platform/FakeWorkspace.h"
#include "platform/Preferences.h"
#include "platform/Services.h"
#include "shelf/controller/ManageMenu.h"
#include "shelf/controller/DiscardUndo.h"
#include "shelf/controller/FilmShelfController.h"
#include "shelf/controller/ShelfSelection.h"
#include "shelf/controller/HandOutCopies.h"
#include "shelf/controller/ShelfDeparture.h"
#include "shelf/controller/ShelfPointerTick.h"
#include "shelf/controller/ShelfItemActions.h"
#include "shelf/controller/ShelfPresentation.h"
#include "shelf/controller/ShelfSettings.h"
#include "shelf/controller/ShelfThumbnails.h"
#include "shelf/controller/ThumbnailPool.h"
#include "shelf/store/FileSystem.h"
#include "shelf/store/ReferenceDate.h"
#include "shelf/views/FilmCard.h"
#include "skin/menu/MenuRowButton.h"
#include "skin/menu/PirkPopup.h"
#include "shelf/views/FilmShelfView.h"
#include "shelf/views/ShelfStatusView.h"
#include "shelf/views/ShelfWindow.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QPointer>
#include <QScopeGuard>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <QUrl>

#include <algorithm>
#include <atomic>

namespace vq::shelf {
namespace {

using test::filledImage;

using test::waitUntil;

// A file that cannot be opened reads as empty bytes.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class ShelfController : public test::StoreFixture {
protected:
    ShelfController()
        : m_screens(std::make_shared<platform::FakeScreens>()),
          m_clipboard(std::make_shared<platform::FakeClipboard>()),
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
        // The larger third argument marks the newer record. The 1920 × 1080 image with 300 is
        // first in the index and last in the returned list, so in the tests records[2] is the
        // newest and records[0] the oldest.
        QList<FilmRecord> records{writeImageRecord(1920, 1080, 300), writeImageRecord(800, 600, 200),
                                  writeImageRecord(2880, 1800, 100)};
        writeIndex(records);
        return {records[2], records[1], records[0]};
    }

    // The new controller is built before the pointer lets go of the old one, and a store that is
    // still held cannot be opened. A test that opens a second time therefore calls
    // m_controller.reset() first.
    FilmShelfController& open()
    {
        m_controller = std::make_unique<FilmShelfController>(folder(), m_preferences);
        return *m_controller;
    }

    QString status() const { return m_controller->view().statusPill()->stringValue(); }
    // The import ended and what it hung is reported: that waits for the index on disk.
    bool importReported() { return !m_controller->isImporting() && m_controller->store().waitForIndex(); }
    ShelfWindow& window() { return m_controller->window(); }

    // Members are built in this order and destroyed in reverse. The fakes come before the guards
    // that install them, and the controller comes last, so it goes while its services and
    // preferences are still in place.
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

// The controller can be built in two ways. With a folder given it leaves the stored switch as it
// is; with std::nullopt it uses the default folder, takes in the former one and stores the switch
// as on.
TEST_F(ShelfController, OpensTheStoreAndKeepsTheEnabledSwitch)
{
    m_preferences.setValue(ShelfSettings::enabled.key, false);
    open();
    EXPECT_FALSE(m_controller->isShelfEnabled()) << "a store placed elsewhere leaves the switch alone";
    m_preferences.setValue(ShelfSettings::enabled.key, QStringLiteral("no"));
    EXPECT_TRUE(m_controller->isShelfEnabled()) << "anything but a Bool reads as enabled";
    m_controller.reset();

    // A normal launch: the default folder, the former folder moved in, the switch stored on.
    const FilmRecord kept = writeImageRecord();
    writeIndex({kept});
    const QString legacy = m_home.file(QStringLiteral("data/Pirk/FilmShelf"));
    // QDir::rename() makes no parent folder, so it is created first. Moving the whole store away
    // also leaves the default folder absent, which the move back needs: the end of this test shows
    // that a default folder already in place stops it.
    QDir().mkpath(m_home.file(QStringLiteral("data/Pirk")));
    ASSERT_TRUE(QDir().rename(folder(), legacy));
    m_preferences.setValue(ShelfSettings::enabled.key, false);
    m_controller = std::make_unique<FilmShelfController>(std::nullopt, m_preferences);
    EXPECT_EQ(m_preferences.value(ShelfSettings::enabled.key), QVariant(true));
    ASSERT_EQ(m_controller->store().records().size(), 1);
    EXPECT_EQ(m_controller->store().records().first().id, kept.id);
    EXPECT_FALSE(QFileInfo::exists(legacy));

    // With the new folder in place a leftover former folder is left alone.
    m_controller.reset();
    // mkpath() puts back an empty former folder, while the default folder now holds the record.
    QDir().mkpath(legacy);
    m_controller = std::make_unique<FilmShelfController>(std::nullopt, m_preferences);
    EXPECT_TRUE(QFileInfo::exists(legacy));
    EXPECT_EQ(m_controller->store().records().size(), 1);
}

TEST_F(ShelfController, AStoreThatCannotOpenLeavesNothingBehind)
{
    FilmStore otherProgram(folder()); // holds the store
    // Counted before the attempt, so a window made by the constructor before it throws would show
    // up as one more.
    const auto before = QApplication::topLevelWidgets().size();
    EXPECT_THROW(open(), foundation::PirkError);
    EXPECT_EQ(QApplication::topLevelWidgets().size(), before);
}

TEST_F(ShelfController, CardsComeOldestFirstWithThumbnailsLoadedOffTheMainThread)
{
    const QList<FilmRecord> records = storeThree();
    QSet<QUuid> reported;
    open();
    // Cards run from oldest to newest, the reverse of the store's order, and their positions count
    // from 1. The newest record is thus card 3, which its text repeats.
    const QList<FilmCard*> cards = m_controller->view().cards();
    ASSERT_EQ(cards.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(cards[i]->record().id, records[i].id);
        EXPECT_EQ(cards[i]->position(), i + 1);
    }
    EXPECT_EQ(cards[2]->text(), QStringLiteral("胶片 3 · 1920 × 1080"));
    EXPECT_EQ(cards[2]->objectName(), QStringLiteral("pirk-film-") + records[2].idText());
    ASSERT_TRUE(waitUntil([&] { return !m_controller->view().cards()[2]->thumbnail().isNull(); }));
    // QImage copies that share their pixels have the same cacheKey(), so an equal key after the
    // reload means the very same picture and no second decode.
    const qint64 key = m_controller->view().cards()[2]->thumbnail().cacheKey();

    QObject::connect(m_controller.get(), &FilmShelfController::recordsChanged,
                     [&](const QSet<QUuid>& ids) { reported = ids; });
    m_controller->reloadCards();
    EXPECT_EQ(reported.size(), 3);
    EXPECT_EQ(m_controller->view().cards()[2]->thumbnail().cacheKey(), key)
        << "an unchanged record reuses its thumbnail";

    // An edit raises the revision: the next reload decodes a new thumbnail.
    m_controller->store().updateImage(records[2].id, filledImage(1920, 1080, Qt::blue), std::nullopt);
    m_controller->reloadCards();
    // The old picture is dropped at once, not shown until the new one is ready; the blue pixel
    // below then proves that the decode read the edited image.
    EXPECT_TRUE(m_controller->view().cards()[2]->thumbnail().isNull());
    ASSERT_TRUE(waitUntil([&] { return !m_controller->view().cards()[2]->thumbnail().isNull(); }));
    EXPECT_EQ(m_controller->view().cards()[2]->thumbnail().pixelColor(4, 4), QColor(Qt::blue));
}

TEST_F(ShelfController, RevealAndCollapseTransitions)
{
    storeThree();
    open();
    QList<bool> expanded;
    QObject::connect(m_controller.get(), &FilmShelfController::expandedChanged,
                     [&](bool value) { expanded.append(value); });
    // holdUntil is a point on this clock, not a length. The first call holds until start + 5.5 and
    // the second would hold until start + 1.0, so the first one stands.
    const double start = m_clock->uptime();

    m_controller->reveal(5.5);
    m_controller->reveal(1.0);
    EXPECT_TRUE(m_controller->revealState().revealed);
    EXPECT_EQ(m_controller->revealState().holdUntil, start + 5.5) << "the longer hold stays";
    EXPECT_TRUE(window().isVisible());
    EXPECT_FALSE(m_controller->view().collapsed());
    EXPECT_EQ(m_controller->presentation().panelLevel(), 3);
    EXPECT_EQ(expanded, QList<bool>{true});

    // Escape collapses with the exit latch; the panel fades out before it is ordered out.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    EXPECT_TRUE(window().handleKey(&escape));
    EXPECT_EQ(m_controller->revealState(), ShelfRevealState::collapsed(true));
    EXPECT_TRUE(window().isVisible());
    EXPECT_EQ(expanded, (QList<bool>{true, false}));

    // A reveal during the fade-out wins: the fade's completion does nothing.
    m_controller->reveal(1.0);
    // Longer than the fade of 0.12 s, so a completion still due from the fade-out would have
    // hidden the window by now.
    m_clock->advance(0.5);
    EXPECT_TRUE(window().isVisible());
    EXPECT_FALSE(m_controller->view().collapsed());

    // A reveal without a fade during a fade-out ends the fade: the panel is not left clear.
    EXPECT_TRUE(window().handleKey(&escape));
    m_clock->advance(0.05);
    // Taken 0.05 s into the 0.12 s fade. The current state is copied and only its revealed flag is
    // turned, then applied without a fade, which must also put the opacity back to 1.
    ShelfRevealState revealed = m_controller->revealState();
    revealed.revealed = true;
    m_controller->setRevealState(revealed);
    m_controller->presentation().applyPresentation(false);
    m_clock->advance(0.5);
    EXPECT_TRUE(window().isVisible());
    EXPECT_EQ(window().windowOpacity(), 1.0);

    Q_EMIT m_controller->view().collapseRequested();
    // Past the end of the fade: only then does the window go and shrink to its parked size.
    m_clock->advance(0.2);
    EXPECT_FALSE(window().isVisible());
    EXPECT_TRUE(m_controller->view().collapsed());
    EXPECT_EQ(window().size(), QSize(1, 1)) << "a hidden panel is parked";
    Q_EMIT m_controller->view().collapseRequested();
    EXPECT_TRUE(m_controller->revealState().revealed) << "the handle on a collapsed shelf reveals it";

    QKeyEvent quit(QEvent::KeyPress, Qt::Key_Q, Qt::ControlModifier);
    QKeyEvent quitShift(QEvent::KeyPress, Qt::Key_Q, Qt::ControlModifier | Qt::ShiftModifier);
    // A result of true means the window has taken the key, so it goes no further. With Shift
    // added, the key is left for others.
    EXPECT_TRUE(window().handleKeyEquivalent(&quit)) << "Ctrl+Q never quits from the shelf";
    EXPECT_FALSE(window().handleKeyEquivalent(&quitShift));
}

TEST_F(ShelfController, RevealStateTransitions)
{
    const QList<FilmRecord> records = storeThree();
    open();
    // The state and the window are checked apart because they can differ. A panel that fades out
    // is visible with revealed false, a suspended one is hidden with revealed true, and copying an
    // image sets revealed without showing the window.
    struct Transition {
        const char* name;
        bool startRevealed;
        std::function<void(FilmShelfController&)> event;
        bool revealed;
        bool latch;
        bool visibleAtOnce; // the panel right after the event (fades take 0.12 s)
    };
    // Captured by value in the table's functions, as the id of the oldest card.
    const QUuid first = records[0].id;
    const Transition transitions[] = {
        {"reveal", false, [](FilmShelfController& c) { c.reveal(2.0); }, true, false, true},
        {"handle on a collapsed shelf", false, [](FilmShelfController& c) { Q_EMIT c.view().collapseRequested(); },
         true, false, true},
        {"handle on a revealed shelf", true, [](FilmShelfController& c) { Q_EMIT c.view().collapseRequested(); }, false,
         true, true},
        {"handle while a card is pressed", true,
         [first](FilmShelfController& c) {
             // While a card is pressed the request to collapse has no effect. The press is taken
             // back within the same step, so it does not hold up the rows that follow.
             c.setCardInteraction(first, true);
             Q_EMIT c.view().collapseRequested();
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
             QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             c.window().handleKey(&escape);
         },
         false, false, false},
        {"escape leaves multi-selection first", true,
         [first](FilmShelfController& c) {
             // A picked card gives Escape something to leave first. The key is spent on the
             // selection, which ends up empty, and the shelf stays revealed; a second Escape would
             // be needed to collapse it.
             c.selection().toggle(first);
             QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             c.window().handleKey(&escape);
             EXPECT_FALSE(c.selection().isSelectMode());
             EXPECT_TRUE(c.selection().ids().isEmpty());
         },
         true, false, true},
        {"opening an image", true, [first](FilmShelfController& c) { c.openRecord(first, true); }, false, false, true},
        {"pause", true, [](FilmShelfController& c) { c.setPaused(true); }, false, true, false},
        {"suspend", true, [](FilmShelfController& c) { c.suspend(); }, true, false, false},
        {"copying an image", false, [first](FilmShelfController& c) { c.itemActions().copyRecord(first); }, true, false,
         false},
        {"the shell collapses", true,
         [](FilmShelfController& c) {
             c.setRevealState(ShelfRevealState::collapsed(true));
             c.presentation().applyPresentation(false);
         },
         false, true, false},
    };
    // Each row starts from the same place: not suspended, not paused, and collapsed without the
    // latch or a fade. Suspension and pause must be lifted before reveal(), since neither lets the
    // window show.
    for (const Transition& t : transitions) {
        if (m_controller->isSuspended()) {
            m_controller->endSuspension();
        }
        m_preferences.remove(ShelfSettings::paused.key);
        m_controller->setRevealState(ShelfRevealState::collapsed(false));
        m_controller->presentation().applyPresentation(false);
        if (t.startRevealed) {
            m_controller->reveal(0.5);
        }
        t.event(*m_controller);
        EXPECT_EQ(m_controller->revealState().revealed, t.revealed) << t.name;
        EXPECT_EQ(m_controller->revealState().awaitingPointerExit, t.latch) << t.name;
        EXPECT_EQ(window().isVisible(), t.visibleAtOnce) << t.name;
        m_clock->advance(0.2);
        // By 0.2 s the fades are over. The last condition is for the row that copies an image: its
        // state is revealed and the shelf is active, but its window was not shown and must still
        // be hidden.
        EXPECT_EQ(window().isVisible(), t.revealed && m_controller->isActive() && t.visibleAtOnce) << t.name;
    }
}

TEST_F(ShelfController, EmptyShelfIsReportedInsteadOfRevealed)
{
    open();
    platform::ScreenRef reportedScreen;
    // The connection is kept so that it can be cut below. The same reveal() then shows the window,
    // because nobody is left to hear that the shelf is empty.
    const auto heard = QObject::connect(m_controller.get(), &FilmShelfController::emptyShelfRevealed,
                                        [&](const platform::ScreenRef& screen, bool canUndo) {
                                            reportedScreen = screen;
                                            EXPECT_FALSE(canUndo);
                                        });
    m_controller->reveal(3.0);
    EXPECT_TRUE(reportedScreen);
    EXPECT_FALSE(m_controller->revealState().revealed);
    EXPECT_FALSE(window().isVisible());

    QObject::disconnect(heard);
    m_controller->reveal(3.0);
    EXPECT_TRUE(window().isVisible()) << "without the shell's affordance the empty shelf shows";
}

TEST_F(ShelfController, SuspendPauseAndRestore)
{
    storeThree();
    open();
    m_controller->reveal(3.0);
    m_controller->suspend();
    EXPECT_TRUE(m_controller->revealState().revealed) << "suspension keeps the reveal state";
    EXPECT_FALSE(window().isVisible());
    // An interval of 0 means that the tick does not run; the idle shelf further down ticks at 0.08
    // s.
    EXPECT_EQ(m_controller->currentTickInterval(), 0);
    m_controller->reveal(3.0);
    EXPECT_FALSE(window().isVisible()) << "nothing shows while suspended";

    m_controller->endSuspension();
    EXPECT_TRUE(window().isVisible());
    EXPECT_EQ(window().windowOpacity(), 1.0) << "back without a fade";

    // Unlike a suspension, a pause gives up the reveal state too, and it is stored in the
    // preferences.
    m_controller->setPaused(true);
    EXPECT_TRUE(m_preferences.boolValue(ShelfSettings::paused.key));
    EXPECT_EQ(m_controller->revealState(), ShelfRevealState::collapsed(true));
    EXPECT_FALSE(window().isVisible());
    EXPECT_EQ(m_controller->currentTickInterval(), 0);
    m_controller->setPaused(false);
    EXPECT_EQ(m_controller->currentTickInterval(), 0.08);

    m_controller->setDarkCord(true);
    EXPECT_TRUE(m_controller->view().darkAppearance());
    // These two are written by key, next to those the switches above leave behind, to check that
    // the reset reaches them as well.
    m_preferences.setValue(QStringLiteral("vorQuell.stitchGapPx"), 20);
    m_preferences.setValue(QStringLiteral("filmShelfCollapsed"), true);
    m_controller->restoreDefaults(false);
    for (const char* key :
         {"vorQuell.darkShelfCord", "vorQuell.shelfPaused", "vorQuell.stitchGapPx", "filmShelfCollapsed"}) {
        // Defaults come back by removing the keys. A default value written in their place would
        // fail here.
        EXPECT_FALSE(m_preferences.contains(QString::fromLatin1(key))) << key;
    }
    EXPECT_FALSE(m_controller->view().darkAppearance());
    EXPECT_FALSE(m_controller->revealState().revealed) << "no announcement, no reveal";
    EXPECT_TRUE(status().isEmpty());
    // The argument decides whether the reset is announced; with true the shelf is revealed to show
    // the text.
    m_controller->restoreDefaults(true);
    EXPECT_TRUE(m_controller->revealState().revealed);
    EXPECT_EQ(status(), QStringLiteral("已全部恢复预设"));
}

namespace {

// Counts the queued calls that reach an object (a layout asked for later is one).
class QueuedCallCount : public QObject {
public:
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Adds 1 for a MetaCall, the event Qt posts for a queued call. Returning false lets the
        // event go on to its object, so counting changes nothing.
        count += event->type() == QEvent::MetaCall;
        return false;
    }
};

} // namespace

// Hidden for a capture the shelf does only what hiding needs: the picture is read while it is
// away, so no pointer query, no layout and no parking until it comes back as it was.
TEST_F(ShelfController, ACaptureSuspensionWaitsForTheReturn)
{
    auto pointer = std::make_shared<platform::FakePointer>();
    platform::ScopedService<platform::Pointer> pointerGuard(pointer);
    storeThree();
    open();
    m_controller->reveal(30);
    // Delivers the layouts that the reveal may have queued, so that none of them is counted
    // against the suspension.
    QCoreApplication::sendPostedEvents();
    const QRect shown = window().geometry();
    QueuedCallCount calls;
    m_controller->view().installEventFilter(&calls);
    // Opening and revealing may ask for the pointer too; only queries from here on matter.
    pointer->queries = 0;

    m_controller->suspend();
    // A queued call reaches the event filter when it is delivered, not when it is posted. Without
    // this line the count would stay 0 whatever suspend() had queued.
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(window().isVisible());
    EXPECT_EQ(pointer->queries, 0);
    EXPECT_EQ(calls.count, 0) << "no layout queued";
    EXPECT_EQ(window().geometry(), shown) << "not parked";

    m_controller->endSuspension();
    EXPECT_TRUE(window().isVisible());
    EXPECT_EQ(window().geometry(), shown);
    EXPECT_GT(pointer->queries, 0) << "the hover is looked at on the way back";

    // Collapsed meanwhile, it stays away and is parked then.
    m_controller->suspend();
    // The state changes while the window is already away, so parking is left to endSuspension(),
    // which finds the shelf collapsed and does not show it.
    m_controller->setRevealState(ShelfRevealState::collapsed(false));
    m_controller->endSuspension();
    EXPECT_FALSE(window().isVisible());
    EXPECT_EQ(window().size(), QSize(1, 1));
}

// The manage menu acts on the shelf: it closes whenever the shelf leaves the screen or changes
// its look, and only then.
TEST_F(ShelfController, TheManageMenuClosesWithTheShelf)
{
    storeThree();
    open();
    const struct {
        const char* name;
        std::function<void(FilmShelfController&)> act;
        bool closes;
    } cases[] = {
        {"a capture suspends the shelf", [](FilmShelfController& c) { c.suspend(); }, true},
        {"the shelf is silenced", [](FilmShelfController& c) { c.setPaused(true); }, true},
        {"the cord turns dark", [](FilmShelfController& c) { c.setDarkCord(true); }, true},
        {"the cord keeps its look", [](FilmShelfController& c) { c.setDarkCord(false); }, false},
    };
    for (const auto& test : cases) {
        // Undoes what the last case did. This has to come before the menu opens, because turning
        // the cord's look back would close it.
        m_controller->endSuspension();
        m_controller->setPaused(false);
        m_controller->setDarkCord(false);
        m_controller->reveal(3.0);
        m_controller->manageMenu().openManage();
        // A QPointer turns null when its object is destroyed, so it tells a popup that is gone
        // from one that is merely closed.
        const QPointer<skin::PirkPopup> menu = m_controller->manageMenu().popup();
        ASSERT_TRUE(menu && m_controller->manageMenu().isOpen()) << test.name;
        test.act(*m_controller);
        // Objects given to deleteLater() wait for an event of this type. Delivering it here
        // destroys the popup before the checks, without running the event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(!menu, test.closes) << test.name;
        EXPECT_EQ(m_controller->manageMenu().isOpen(), !test.closes) << test.name;
        EXPECT_EQ(m_controller->manageMenu().popup() == nullptr, test.closes) << test.name;
    }
}

// Without a compositor the panel is an opaque slab: it takes the clicks over all of itself (what
// lies beneath cannot be seen), it does not fade, and a discard drops no falling cards in a
// window of their own. A compositor that starts or stops later is followed.
TEST_F(ShelfController, FollowsACompositorThatStartsOrStops)
{
    // Both fakes are installed before open(), so that the controller finds them when it is built.
    auto compositing = std::make_shared<platform::FakeCompositing>();
    platform::ScopedService<platform::Compositing> compositingGuard(compositing);
    auto pointer = std::make_shared<platform::FakePointer>();
    platform::ScopedService<platform::Pointer> pointerGuard(pointer);
    storeThree();
    open();
    m_controller->reveal(30);
    FilmShelfView& view = m_controller->view();
    // Runs one hover pass, which passes the window's input region on, and returns the last region
    // the fake pointer got for this window. The pass is needed on each call, or a change of
    // compositor would not show in the region.
    const auto inputRegion = [&] {
        m_controller->pointerTick().syncHover();
        return pointer->inputRegions.value(window().windowHandle());
    };
    // Renders onto a clear image with no render flags, so neither the window background nor the
    // child widgets are drawn. The corner pixel then shows just what the view paints itself: alpha
    // 0 for a clear panel, 255 for the slab.
    const auto cornerAlpha = [&] {
        QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        view.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
        return qAlpha(image.pixel(1, 1));
    };
    const QList<QRect> whole{view.rect()};
    ASSERT_NE(inputRegion(), whole) << "clicks pass through the clear parts";
    EXPECT_EQ(cornerAlpha(), 0);

    compositing->setRunning(false);
    EXPECT_EQ(inputRegion(), whole);
    EXPECT_EQ(cornerAlpha(), 255) << "the slab is painted";
    Q_EMIT view.collapseRequested();
    // The clock has not moved since the request, so the window must have gone without a fade.
    EXPECT_FALSE(window().isVisible()) << "no fade to wait for";
    // The list holds one picture with its place, so there is something that could fall; the count
    // of 0 comes from the stopped compositor.
    ShelfDeparture::launch({{filledImage(20, 20), QRect(10, 10, 20, 20)}});
    EXPECT_EQ(ShelfDeparture::runningCount(), 0);

    m_controller->reveal(30);
    compositing->setRunning(true);
    EXPECT_NE(inputRegion(), whole);
    EXPECT_EQ(cornerAlpha(), 0);
}

TEST_F(ShelfController, StatusClearsAfterItsTimeAndOnlyTheLastClearCounts)
{
    storeThree();
    open();
    m_controller->showStatus(QStringLiteral("一"), 2.6);
    m_clock->advance(1.0);
    m_controller->showStatus(QStringLiteral("二"), 2.6);
    // Now 3.0 s after the first text, whose clear was due at 2.6 s and must not touch the second.
    // The second is due at 1.0 + 2.6 = 3.6 s and is gone at 3.7 s.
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
    ASSERT_TRUE(waitUntil([&] { return m_controller->thumbnails().cacheSize() == 3; }));
    Q_EMIT m_controller->view().collapseRequested();
    m_clock->advance(19.0);
    // Showing the shelf before the 20 s are over calls off the purge, and hiding it again starts a
    // new count. At the check the first hiding is 38 s back, but the second just 19 s.
    m_controller->reveal(1.0);
    Q_EMIT m_controller->view().collapseRequested();
    m_clock->advance(19.0);
    EXPECT_EQ(m_controller->thumbnails().cacheSize(), 3) << "showing again within 20 s keeps them";

    m_controller->setCardInteraction(m_controller->view().cards()[0]->record().id, true);
    // Brings the time since the second hiding to 21 s, past the limit, so it is the pressed card
    // that keeps the pictures.
    m_clock->advance(2.0);
    EXPECT_EQ(m_controller->thumbnails().cacheSize(), 3) << "not while a card is pressed";
    m_controller->setCardInteraction(m_controller->view().cards()[0]->record().id, false);
    // Shown and hidden once more, so the 20.5 s below are counted from a fresh hiding with no card
    // pressed.
    m_controller->reveal(1.0);
    Q_EMIT m_controller->view().collapseRequested();
    m_clock->advance(20.5);
    EXPECT_EQ(m_controller->thumbnails().cacheSize(), 0);
    // A purge has to clear the cards too: a picture still held by a card would keep its memory
    // after the cache let go.
    for (const FilmCard* card : m_controller->view().cards()) {
        EXPECT_TRUE(card->thumbnail().isNull());
    }
    m_controller->reveal(1.0);
    EXPECT_TRUE(waitUntil([&] { return m_controller->thumbnails().cacheSize() == 3; })) << "refilled on the next show";
}

TEST_F(ShelfController, CopyPutsTheStoredPNGOnTheClipboard)
{
    const QList<FilmRecord> records = storeThree();
    open();
    const double now = m_clock->uptime();
    m_controller->view().cards()[0]->click(); // the card's button action copies
    // The clipboard gets the bytes of the stored file as they are, not a picture encoded anew.
    EXPECT_EQ(m_clipboard->read(QStringLiteral("image/png")), readFile(path(records[0].posterFileName())));
    EXPECT_EQ(status(), QStringLiteral("已复制 · Ctrl+V 粘贴"));
    EXPECT_EQ(m_controller->selectedID(), records[0].id);
    EXPECT_TRUE(m_controller->revealState().revealed) << "the shelf stays up";
    // The copy asks for a hold of at least 0.9 s from now, counted on the fixture's clock.
    EXPECT_GE(m_controller->revealState().holdUntil, now + 0.9);
    EXPECT_FALSE(window().isVisible()) << "without re-applying the presentation";

    // An unwritten edit is written first, so the copy holds it.
    m_controller->store().updateImage(records[1].id, filledImage(800, 600, Qt::green), std::nullopt);
    m_controller->itemActions().copyRecord(records[1].id);
    const QByteArray copied = *m_clipboard->read(QStringLiteral("image/png"));
    EXPECT_EQ(copied, readFile(path(records[1].posterFileName())));
    // Equal bytes would also be found if both sides still held the old picture; the green pixel
    // proves that the edit reached the file before the copy.
    EXPECT_EQ(QImage::fromData(copied).pixelColor(1, 1), QColor(Qt::green));
}

TEST_F(ShelfController, CopyRefusesWhatIsNotAPNGAndReportsRefusals)
{
    const QList<FilmRecord> records = storeThree();
    open();
    // The file keeps its name but holds other bytes, so the refusal has to come from looking at
    // the content.
    QFile poster(path(records[0].posterFileName()));
    ASSERT_TRUE(poster.open(QIODevice::WriteOnly));
    poster.write("GIF89a not a png");
    poster.close();
    m_controller->itemActions().copyRecord(records[0].id);
    EXPECT_EQ(status(), QStringLiteral("复制失败，请重试"));
    EXPECT_EQ(m_clipboard->writeAttempts(), 0) << "the clipboard is left alone";
    EXPECT_FALSE(m_controller->revealState().revealed);

    m_clipboard->refuseWrites(true);
    // Clears the line first. The failure text is the same as before, so without this the check
    // could pass on the old message.
    m_controller->showStatus(QString(), 1);
    m_controller->itemActions().copyRecord(records[1].id);
    EXPECT_EQ(status(), QStringLiteral("复制失败，请重试"));

    m_controller->showStatus(QString(), 1);
    m_controller->itemActions().copyRecord(QUuid::createUuid());
    EXPECT_TRUE(status().isEmpty()) << "an unknown record does nothing";
}

TEST_F(ShelfController, CopyOfAVideoHandsOutItsFile)
{
    FilmRecord video = writeImageRecord(1280, 720);
    // The image's poster is removed before the record becomes a video. Both file names are asked
    // for again after the change, so the files lie where the changed record looks for them.
    QFile::remove(path(video.posterFileName()));
    video.mediaKind = QStringLiteral("video");
    video.payloadExtension = QStringLiteral("mp4");
    writeFile(video.posterFileName(), foundation::pngData(filledImage(1280, 720)));
    writeFile(video.payloadFileName(), "movie bytes");
    writeIndex({video});
    open();
    m_controller->itemActions().copyRecord(video.id);
    // The file is copied off the main thread, then put on the clipboard.
    ASSERT_TRUE(waitUntil([&] { return m_clipboard->read(QStringLiteral("text/uri-list")).has_value(); }));
    const auto uris = m_clipboard->read(QStringLiteral("text/uri-list"));
    // Lines of a text/uri-list end in CR LF, which trimmed() takes off before the address is
    // parsed.
    const QString file = QUrl::fromEncoded(uris->trimmed()).toLocalFile();
    EXPECT_EQ(readFile(file), "movie bytes");
    EXPECT_TRUE(file.endsWith(QStringLiteral(".mp4")));
    EXPECT_EQ(status(), QStringLiteral("已复制录屏文件 · Ctrl+V 粘贴"));
    // Copying an image sets the state to revealed; copying a file does not.
    EXPECT_FALSE(m_controller->revealState().revealed) << "files leave the reveal state alone";

    // A video is handed to the workspace to be opened there. It gets the same copy that is on the
    // clipboard, so the number of copies held stays at 1.
    m_controller->openRecord(video.id, true);
    ASSERT_EQ(m_workspace->opened().size(), 1);
    EXPECT_EQ(m_workspace->opened().first().toLocalFile(), file) << "one copy, handed out again";
    m_controller->itemActions().copyRecord(video.id);
    ASSERT_TRUE(waitUntil([&] { return m_controller->handOutCopies().copiesHeld() == 1 && !status().isEmpty(); }));
    EXPECT_EQ(m_controller->handOutCopies().copiesHeld(), 1);

    // The record gone, its copy goes too.
    m_controller->discardUndo().discardRecords({video.id});
    EXPECT_FALSE(QFileInfo::exists(file));
}

TEST_F(ShelfController, SaveWritesIntoTheScreenshotFolder)
{
    const QList<FilmRecord> records = storeThree();
    const QString shots = m_home.file(QStringLiteral("Shots"));
    // Set before open(), and to a folder the test does not create, so the save has to make it.
    m_preferences.setValue(foundation::kScreenshotSaveFolderKey, shots);
    open();
    const QString saved = m_controller->saveToDefaultFolder(records[2].id);
    EXPECT_TRUE(saved.startsWith(shots + u'/'));
    EXPECT_EQ(readFile(saved), readFile(path(records[2].posterFileName())));
    EXPECT_EQ(status(), QStringLiteral("已保存到「Shots」"));
    EXPECT_EQ(m_controller->selectedID(), records[2].id);
    // The path is stored with the record, which is how the second save can return the first file
    // and write no other.
    EXPECT_EQ(m_controller->store().record(records[2].id)->savedFilePath, saved) << "the index knows the copy";
    EXPECT_EQ(m_controller->saveToDefaultFolder(records[2].id), saved) << "saving again writes no second file";
    EXPECT_EQ(QDir(shots).entryList(QDir::Files).size(), 1);

    FilmCard* card = m_controller->view().cards()[0];
    // Removed from the store without a reload, so the card is still there and asks to save a
    // record that no longer exists.
    m_controller->store().remove(card->record().id);
    Q_EMIT card->saveRequested(card->record());
    EXPECT_EQ(status(), QStringLiteral("保存失败，内容仍在架上"));
}

TEST_F(ShelfController, OpenHandsTheImageOverAndCollapses)
{
    const QList<FilmRecord> records = storeThree();
    open();
    m_controller->reveal(3.0);
    // Nothing is connected to the signals yet; opening must collapse the shelf and note the card's
    // place all the same.
    m_controller->openRecord(records[0].id, true);
    EXPECT_FALSE(m_controller->revealState().revealed) << "even with no callbacks set";
    EXPECT_TRUE(m_controller->lastRecallAnchor()) << "the card's place on the screen";

    QUuid editedId;
    shelf::ShelfOpening edited;
    bool recalled = false;
    QObject::connect(m_controller.get(), &FilmShelfController::editRequested,
                     [&](const QUuid& id, const shelf::ShelfOpening& opening) {
                         editedId = id;
                         edited = opening;
                     });
    QObject::connect(m_controller.get(), &FilmShelfController::recallRequested,
                     [&](const QUuid&, const shelf::ShelfOpening&) { recalled = true; });
    // The second argument picks the signal: true asks for an edit, false for a recall. The later
    // check on recalled depends on this first call leaving it alone.
    m_controller->openRecord(records[2].id, true);
    EXPECT_EQ(editedId, records[2].id);
    // Not decoded on the main thread: the file, its size from the header, and the card's picture.
    EXPECT_FALSE(edited.decoded());
    EXPECT_EQ(edited.path, path(records[2].posterFileName()));
    EXPECT_EQ(edited.size, QSize(1920, 1080));
    EXPECT_FALSE(recalled);
    m_controller->openRecord(records[1].id, false);
    EXPECT_TRUE(recalled);

    // An edit not yet written is handed over as it is.
    QImage pending(64, 48, QImage::Format_ARGB32_Premultiplied);
    pending.fill(Qt::red);
    // The picture is still waiting to be written, so it is handed over decoded. Its 64 × 48
    // differs from the record's 800 × 600, which shows that the file was not used.
    m_controller->replaceImage(records[1].id, pending, 7);
    m_controller->openRecord(records[1].id, true);
    EXPECT_TRUE(edited.decoded());
    EXPECT_EQ(edited.image.size(), QSize(64, 48));
}

// A card whose image went or no longer decodes, or whose record the store dropped, opens nothing:
// the shelf says why (or keeps quiet for a dropped record) and stays as it was.
TEST_F(ShelfController, OpenOnAnUnreadableImageOpensNothingAndKeepsTheShelf)
{
    const QList<FilmRecord> records = storeThree();
    // The second case keeps the eight bytes of the PNG signature and breaks what follows, so a
    // look at the signature alone would not find it. The third uses an id the store does not hold
    // and expects no message.
    const struct {
        const char* name;
        QUuid id;
        std::function<void()> spoil;
        QString status;
    } cases[] = {
        {"a vanished file", records[0].id, [&] { QFile::remove(path(records[0].posterFileName())); },
         QStringLiteral("无法打开图片，文件可能已移动或损坏")},
        {"a file that no longer decodes", records[1].id,
         [&] { writeFile(records[1].posterFileName(), QByteArray("\x89PNG\r\n\x1a\n broken")); },
         QStringLiteral("无法打开图片，文件可能已移动或损坏")},
        {"a dropped record", QUuid::createUuid(), [] {}, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open();
        int opened = 0;
        QObject::connect(m_controller.get(), &FilmShelfController::editRequested,
                         [&](const QUuid&, const shelf::ShelfOpening&) { ++opened; });
        QObject::connect(m_controller.get(), &FilmShelfController::recallRequested,
                         [&](const QUuid&, const shelf::ShelfOpening&) { ++opened; });
        // This record's file is not spoiled by any case, so its selection must outlast the failed
        // openings.
        m_controller->focusCard(records[2].id);
        m_controller->reveal(3.0);
        // Counted anew in each case, because the cases work on one folder and the files spoiled
        // earlier stay spoiled.
        const qsizetype kept = m_controller->store().records().size();
        // Done after the shelf is open and revealed, so the card is already there when its file
        // goes bad.
        c.spoil();
        // Both ways of opening are tried, and the shared counter must stay at 0 for the two
        // signals.
        for (const bool edit : {false, true}) {
            m_controller->openRecord(c.id, edit);
        }
        EXPECT_EQ(opened, 0);
        EXPECT_EQ(status(), c.status);
        EXPECT_TRUE(m_controller->revealState().revealed) << "the shelf stays down";
        EXPECT_EQ(m_controller->selectedID(), records[2].id);
        EXPECT_EQ(m_controller->store().records().size(), kept) << "no record is dropped for it";
        EXPECT_FALSE(m_controller->lastRecallAnchor());
        m_controller.reset();
    }
}

TEST_F(ShelfController, RevealShowsTheRightFileInTheFileManager)
{
    // Two records with a saved copy that exists. The first has no outside source, so the copy is
    // what gets shown. The second stands for a folder whose source is gone, and the copy must not
    // be shown in its place.
    FilmRecord saved = writeImageRecord();
    const QString savedCopy = m_home.file(QStringLiteral("copy.png"));
    QFile::copy(path(saved.posterFileName()), savedCopy);
    saved.savedFilePath = savedCopy;
    FilmRecord moved = writeImageRecord();
    QFile::remove(path(moved.posterFileName()));
    moved.mediaKind = QStringLiteral("folder");
    moved.originalFileName = QStringLiteral("gone");
    writeFile(moved.posterFileName(), foundation::pngData(filledImage(40, 30)));
    moved.externalSourcePath = m_home.file(QStringLiteral("gone"));
    moved.savedFilePath = savedCopy;
    writeIndex({saved, moved});
    open();
    m_controller->itemActions().revealRecordInFinder(saved.id);
    EXPECT_EQ(m_workspace->revealed(), QStringList{savedCopy});
    m_controller->itemActions().revealRecordInFinder(moved.id);
    EXPECT_EQ(m_workspace->revealed().size(), 1) << "a vanished source is not replaced by the saved copy";
}

TEST_F(ShelfController, DragOutNoticeOnlyForCopies)
{
    const QList<FilmRecord> records = storeThree();
    open();
    m_controller->itemActions().dragFinished(records[0], Qt::MoveAction);
    EXPECT_TRUE(status().isEmpty());
    // The copy flag is enough for the notice even with the move flag beside it; a move alone, as
    // above, says nothing.
    m_controller->itemActions().dragFinished(records[0], Qt::CopyAction | Qt::MoveAction);
    EXPECT_EQ(status(), QStringLiteral("已拖出图片"));
}

TEST_F(ShelfController, ThumbnailsAreKeptPerRevisionAndSweptWhenStale)
{
    const QList<FilmRecord> records = storeThree();
    open();
    // Asks the view for its cards on each poll, so it also works for the controller opened later
    // in the test.
    const auto allArrived = [this] {
        const QList<FilmCard*> cards = m_controller->view().cards();
        return std::all_of(cards.begin(), cards.end(), [](FilmCard* card) { return !card->thumbnail().isNull(); });
    };
    ASSERT_TRUE(waitUntil(allArrived));
    // Held by value, as it is used after the controller that gave it has gone.
    const ThumbnailFiles files = m_controller->thumbnails().files();
    EXPECT_TRUE(waitUntil([&] {
        return std::all_of(records.begin(), records.end(),
                           [&](const FilmRecord& r) { return QFileInfo::exists(files.path(r.id, 0)); });
    })) << "kept after the first decode";

    // The next start reads the kept file, not the poster; a damaged one is made again.
    m_controller.reset();
    const QImage kept = files.read(records[0].id, 0);
    ASSERT_FALSE(kept.isNull());
    // The poster now shows another picture than the kept thumbnail. A card that still matches the
    // kept one can therefore not have been decoded from the poster.
    writeFile(records[0].posterFileName(), foundation::pngData(filledImage(40, 30, Qt::yellow)));
    writeFile(QStringLiteral(".thumbnails/") + QFileInfo(files.path(records[1].id, 0)).fileName(), "not a png");
    open();
    // Asked for right after opening, before waiting for the cards, so the answer comes from the
    // kept file at once.
    EXPECT_EQ(m_controller->thumbnails().thumbnail(records[0].id), kept) << "the shell's request reads it too";
    ASSERT_TRUE(waitUntil(allArrived));
    EXPECT_EQ(m_controller->view().cards()[0]->thumbnail(), kept);
    EXPECT_TRUE(waitUntil([&] { return !files.read(records[1].id, 0).isNull(); })) << "rewritten from the poster";

    // An edited record and a removed one leave no stale thumbnails behind.
    ASSERT_TRUE(m_controller->store().updateImage(records[0].id, filledImage(40, 30, Qt::green), std::nullopt));
    m_controller->store().remove(records[2].id);
    m_controller->reloadCards();
    // Files are named by id and revision. The edit raised the revision of record 0, so its file
    // for revision 0 is stale, just as the one of the removed record is; record 1 is unchanged and
    // keeps its file.
    EXPECT_TRUE(waitUntil([&] {
        return !QFileInfo::exists(files.path(records[0].id, 0)) && !QFileInfo::exists(files.path(records[2].id, 0));
    }));
    EXPECT_TRUE(QFileInfo::exists(files.path(records[1].id, 0)));
}

TEST_F(ShelfController, ThumbnailWritesEndWithTheController)
{
    // Every pool thread held, so the controller's decodes and writes are still queued when it goes.
    QThreadPool& pool = thumbnailPool();
    QSemaphore release;
    std::atomic<int> held = 0;
    const int threads = pool.maxThreadCount();
    // One blocking job for each thread. Each counts itself before it waits, so held reaches the
    // number of threads once no thread is free to run anything else.
    for (int i = 0; i < threads; ++i) {
        pool.start([&] {
            ++held;
            release.acquire();
        });
    }
    ASSERT_TRUE(waitUntil([&] { return held == threads; }));

    const QList<FilmRecord> records = storeThree();
    open();
    // Queues a write of a finished thumbnail next to the decodes asked for by opening, so both
    // kinds of work are waiting when the controller goes.
    m_controller->thumbnails().keep(records[0].id, 0, filledImage(30, 20, Qt::blue));
    m_controller.reset();
    // The folder is removed while the work is still held back, so its reappearance would betray a
    // late write.
    ASSERT_TRUE(QDir(folder()).removeRecursively());

    release.release(threads);
    // Waits for whatever was still queued, so the check comes after the last chance to write. The
    // jobs also use the semaphore and counter on this stack, which must outlive them.
    pool.waitForDone();
    EXPECT_FALSE(QFileInfo::exists(folder())) << "nothing is written once the controller is gone";
}

// Imports ----------------------------------------------------------------------------------------

QString writePng(const QString& path, QColor color = Qt::blue)
{
    // Saved before the path is returned, so a call can stand inside the expression that builds a
    // source.
    filledImage(30, 20, color).save(path, "PNG");
    return path;
}

TEST_F(ShelfController, ImportedFilesHangWithTheirTexts)
{
    // Both switches are set against the import, so that the test can see it turn them round.
    m_preferences.setValue(ShelfSettings::paused.key, true);
    m_preferences.setValue(ShelfSettings::enabled.key, false);
    open();
    const QString file = writePng(m_home.file(QStringLiteral("a.png")));
    m_controller->importSources({ShelfImageSource::fromFileURL(QUrl::fromLocalFile(file))});
    // The progress text is set within the call, before the import has finished.
    EXPECT_EQ(status(), QStringLiteral("正在挂入展示架…"));
    EXPECT_TRUE(m_controller->isShelfEnabled()) << "an import switches the shelf on";
    EXPECT_FALSE(m_controller->isPaused()) << "and un-silences it";
    ASSERT_TRUE(waitUntil([&] { return importReported(); }));
    ASSERT_EQ(m_controller->store().records().size(), 1);
    const FilmRecord record = m_controller->store().records().first();
    EXPECT_EQ(m_controller->selectedID(), record.id);
    // An exact match is possible because both dates are read from a clock that stands still during
    // the import.
    EXPECT_DOUBLE_EQ(record.created, referenceDateNow()) << "dated on the store's clock, as captures are";
    EXPECT_EQ(status(), QStringLiteral("图片已挂到顶部 · 双击预览"));
    EXPECT_EQ(m_controller->thumbnails().cacheSize(), 1) << "the card needs no decode of what was just read";
    EXPECT_TRUE(m_controller->revealState().revealed);

    // A file that is gone: its own message; an empty batch result: the batch text.
    const QString missing = m_home.file(QStringLiteral("gone.png"));
    m_controller->importSource(ShelfImageSource::fromFileURL(QUrl::fromLocalFile(missing)));
    ASSERT_TRUE(waitUntil([&] { return importReported(); }));
    EXPECT_EQ(status(), QStringLiteral("找不到这个文件或文件夹"));
    // With two sources the texts are those of a batch: nothing could be hung, and the line says so
    // once instead of naming the missing file.
    m_controller->importSources({ShelfImageSource::fromFileURL(QUrl::fromLocalFile(missing)),
                                 ShelfImageSource::fromFileURL(QUrl::fromLocalFile(missing + u'2'))});
    ASSERT_TRUE(waitUntil([&] { return importReported(); }));
    EXPECT_EQ(status(), QStringLiteral("没有可挂入的内容"));
    EXPECT_EQ(m_controller->store().records().size(), 1);
}

// An import is reported (its card, the status line, a later start's answer) only once the index
// that holds it is on disk; an index that cannot be written is said, not reported as kept.
TEST_F(ShelfController, AnImportIsReportedOnlyOnceItsIndexIsOnDisk)
{
    open();
    // Atomic because the test sets it while the hook reads it on the thread that writes the index.
    std::atomic<int> indexFsync{0}; // 0 holds it, 1 lets it through, 2 fails it
    // The hook returns 0 to let an operation go on or an error number to make it fail. Only the
    // fsync of index.json is held, so the image files are written as usual.
    setFileFaultHook([&indexFsync](const char* operation, const QString& target) {
        if (QByteArray(operation) != "fsync" || !target.endsWith(QStringLiteral("/index.json"))) {
            return 0;
        }
        while (indexFsync.load() == 0) {
            QThread::msleep(2);
        }
        return indexFsync.load() == 2 ? EIO : 0;
    });
    // Whatever fails below, the writer is let go and idle before the hook goes.
    const auto unhook = qScopeGuard([&] {
        // The order matters: a writer still held at 0 would keep waitForIndex() waiting for good,
        // and the hook refers to a variable of this test, so it may go only when the writer is
        // idle.
        indexFsync = 1;
        m_controller->store().waitForIndex();
        setFileFaultHook({});
    });
    // Has three meanings: no value while the import is unanswered, an empty string when it
    // succeeded, and a text when it failed.
    std::optional<QString> answer;
    const auto import = [&](const QString& name) {
        // Forgets the last answer, so the wait for the second import cannot end on the first
        // one's.
        answer.reset();
        m_controller->importSources({ShelfImageSource::fromFileURL(QUrl::fromLocalFile(writePng(m_home.file(name))))},
                                    [&answer](const QString& failure) { answer = failure; });
    };
    import(QStringLiteral("a.png"));
    ASSERT_TRUE(waitUntil([&] { return !m_controller->isImporting(); }));
    ASSERT_EQ(m_controller->store().records().size(), 1);
    // Gives an answer sent too early the chance to arrive. The record is already in the store's
    // memory here, but neither the card nor the text may show it.
    QCoreApplication::processEvents();
    EXPECT_FALSE(answer) << "answered while the index was on its way";
    EXPECT_TRUE(m_controller->view().cards().isEmpty());
    EXPECT_EQ(status(), QStringLiteral("正在挂入展示架…"));
    indexFsync = 1;
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(*answer, QString());
    EXPECT_EQ(m_controller->view().cards().size(), 1);
    EXPECT_EQ(status(), QStringLiteral("图片已挂到顶部 · 双击预览"));

    // From now on the fsync fails with EIO. The answer and the status line must carry the same
    // warning.
    indexFsync = 2;
    import(QStringLiteral("b.png"));
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(*answer, QStringLiteral("展示架未能写入磁盘，刚挂入的内容可能在重启后丢失"));
    EXPECT_EQ(status(), *answer);
}

// The paste button hangs what the clipboard holds by the paste rules, or says why it cannot.
TEST_F(ShelfController, ThePasteButtonHangsTheClipboard)
{
    open();
    m_controller->reveal(30);
    // Plain text is neither picture nor file, so the refusal is there as soon as the button's
    // signal returns.
    m_clipboard->setExternalContents({{QStringLiteral("text/plain"), "no picture here"}});
    Q_EMIT m_controller->view().pasteImageRequested();
    EXPECT_EQ(status(), QStringLiteral("剪贴板里没有可挂入的图片或文件"));

    // Of the image types the first one the rules prefer is taken.
    m_clipboard->setExternalContents({{QStringLiteral("image/png"), foundation::pngData(filledImage(30, 20))},
                                      {QStringLiteral("image/gif"), "not read"}});
    Q_EMIT m_controller->view().pasteImageRequested();
    ASSERT_TRUE(waitUntil([&] { return importReported(); }));
    ASSERT_EQ(m_controller->store().records().size(), 1);
    // The width of 30 can only come from the PNG; the bytes under the GIF type are no picture.
    EXPECT_EQ(m_controller->store().records().first().width, 30);
    EXPECT_EQ(status(), QStringLiteral("图片已挂到顶部 · 双击预览"));
}

TEST_F(ShelfController, ABatchTakesTenAndSaysWhatWasLeftOver)
{
    open();
    QList<ShelfImageSource> sources;
    for (int i = 0; i < 12; ++i) {
        sources.append(ShelfImageSource::fromFileURL(
            QUrl::fromLocalFile(writePng(m_home.file(QStringLiteral("shot-%1.png").arg(i)), QColor(i * 20, 0, 0)))));
    }
    // Twelve sources for ten places: the first ten are hung and the text counts the other two as
    // left out.
    m_controller->importSources(sources);
    ASSERT_TRUE(waitUntil([&] { return importReported(); }));
    EXPECT_EQ(m_controller->store().records().size(), 10);
    EXPECT_EQ(status(), QStringLiteral("挂架上限 10 项 · 已挂入前 10 项，其余 2 项未挂入"));

    // Ten are there already, so two more push out the two oldest and the count stays at 10.
    m_controller->importSources({sources[10], sources[11]});
    ASSERT_TRUE(waitUntil([&] { return importReported(); }));
    EXPECT_EQ(m_controller->store().records().size(), 10);
    EXPECT_EQ(status(), QStringLiteral("已挂入 2 项内容 · 已满 10 项，最早 2 项已被顶掉"));

    // Files a later start was handed but could not send count among those left out; even one
    // file sent is then a batch.
    m_controller->importSources({sources[0]}, {}, 300);
    ASSERT_TRUE(waitUntil([&] { return importReported(); }));
    EXPECT_EQ(status(), QStringLiteral("挂架上限 10 项 · 已挂入前 10 项（其余 300 项未挂入），原有 1 项已被顶掉"));
}

TEST_F(ShelfController, OneImportAtATimeAndWebFailuresReadAlike)
{
    open();
    std::atomic<bool> release{false};
    // Holds the import open until the test lets it go, then fails it. That gives the test time to
    // offer a second source while the first is under way.
    m_controller->setImageLoader([&release](const ShelfImageSource&, const CancelToken*) -> QImage {
        while (!release.load()) {
            QThread::msleep(2);
        }
        throw foundation::PirkError(QStringLiteral("loader detail"));
    });
    m_controller->importSource(ShelfImageSource::fromData("bytes"));
    EXPECT_EQ(status(), QStringLiteral("正在收取图片…"));
    // Offered while the first import is still held, so it is turned away with its own text and
    // does not wait in line.
    m_controller->importSource(
        ShelfImageSource::fromFileURL(QUrl::fromLocalFile(writePng(m_home.file(QStringLiteral("b.png"))))));
    EXPECT_EQ(status(), QStringLiteral("正在收取上一项内容，请稍候")) << "the second source is dropped";
    // Lets the loader throw. The text it throws must not reach the status line, which shows the
    // general one for a failed picture.
    release = true;
    ASSERT_TRUE(waitUntil([&] { return importReported(); }));
    EXPECT_EQ(status(), QStringLiteral("图片未能挂入，请在网页右键复制图片后重试")) << "not the loader's own text";
    EXPECT_TRUE(m_controller->store().records().isEmpty());
}

TEST_F(ShelfController, PendingWritesFlushAndTheBreezeSwitchIsStored)
{
    const QList<FilmRecord> records = storeThree();
    open();
    const QImage edited = filledImage(40, 30, Qt::green);
    // Changes the picture in memory and leaves the file for later, which the next check confirms
    // before the flush.
    ASSERT_TRUE(m_controller->store().updateImage(records[0].id, edited, std::nullopt));
    ASSERT_TRUE(m_controller->store().hasPendingImage(records[0].id));
    m_controller->flushPendingWrites();
    EXPECT_FALSE(m_controller->store().hasPendingImage(records[0].id));
    // Read back from the file, so it proves that the flush reached the disk and did not merely
    // clear the mark.
    EXPECT_EQ(QImage(path(records[0].posterFileName())).pixelColor(0, 0), QColor(Qt::green));

    EXPECT_TRUE(m_controller->isBreezeEnabled()) << "on when absent";
    m_controller->setBreezeEnabled(false);
    EXPECT_FALSE(m_controller->isBreezeEnabled());
    // With the breeze off there is no sway left to introduce.
    EXPECT_FALSE(m_controller->breezeNeedsIntroduction());
    // A string is not a Bool, so it counts as absent and the default, on, applies, whatever the
    // string says.
    m_preferences.setValue(QStringLiteral("vorQuell.shelfBreezeEnabled"), QStringLiteral("false"));
    EXPECT_TRUE(m_controller->isBreezeEnabled()) << "only a stored Bool counts";
}

} // namespace
} // namespace vq::shelf
