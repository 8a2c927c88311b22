/*
 * Checks how the pointer opens the shelf, keeps it open and lets it close. Two tests cover the
 * plain geometry of bands and boxes. The others drive a whole controller, made ready by open(),
 * through a pointer, presses and a clock that the test controls. Where images are needed they are
 * stored before open(); then the pointer is moved and the clock advanced, because a running tick
 * sees a new position only when its next turn comes. The results are read back from the
 * controller: whether it is revealed, whether its tick sleeps, and which region of the window
 * takes input.
 */
#include "PointerFixture.h"

#include "shelf/controller/StackDrag.h"
#include "shelf/controller/ManageMenu.h"
#include "shelf/controller/ShelfPointerGeometry.h"
#include "shelf/controller/RemovalCompaction.h"
#include "shelf/controller/ShelfPointerTick.h"
#include "shelf/store/FilmStore.h"
#include "shelf/views/FilmShelfView.h"
#include "shelf/views/ShelfWindow.h"
#include "shelf/views/ViewPointer.h"

#include "platform/GlobalCoordinates.h"
#include "shelf/import/ShelfImageSource.h"
#include "shelf/views/FilmCard.h"

#include "platform/FakeHotKeys.h"
#include "platform/KeyCodes.h"
#include "shelf/controller/ShelfSelection.h"
#include "shelf/views/ShelfActionButton.h"
#include "shelf/views/ShelfStatusView.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <memory>
#include <functional>

namespace vq::shelf {
namespace {

// Coordinates grow upwards here: the frame's top edge is y = 900 and the visible frame ends at
// 876, so the 24 points between them are the menu band. With no notch there is no island pill
// either.
foundation::NotchGeometry plainScreen()
{
    foundation::NotchGeometry g;
    g.frame = QRectF(0, 0, 1440, 900);
    g.visibleFrame = QRectF(0, 0, 1440, 876);
    g.kind = foundation::NotchKind::none;
    return g;
}

// The expected numbers follow from the screen above: its middle is x = 720, so the hot box of 208
// runs from 616 to 824, and its 30 points of height hang down from the usable top, 876 to 846.
TEST(ShelfPointerGeometryTest, BandsBoxesAndZonesOfAPlainScreen)
{
    const ShelfPointerGeometry g(plainScreen());
    EXPECT_EQ(g.menuBand(), 24);
    EXPECT_EQ(g.centreHalfWidth(), 240);
    EXPECT_EQ(g.usableTop(), 876);
    EXPECT_EQ(g.hotBox(), QRectF(616, 846, 208, 30));

    // The rows sit on both sides of a limit, so that a changed constant or a < turned into <=
    // shows up. For instance 740 is still in the drop zone and 739 is not, while both are near the
    // visible top, whose limit of 140 lies at 736.
    struct Case {
        QPointF p;
        bool inBand, away, hotBox, dropZone, nearVisibleTop;
    };
    const Case cases[] = {
        {{720, 900}, true, false, false, true, true}, // top edge, centre
        {{720, 876}, true, false, true, true, true}, // lower edge of the band, also the hot box's top
        {{960, 890}, true, false, false, true, true}, // 240 from the middle: still the centre
        {{961, 890}, true, true, false, true, true}, // one point further
        {{720, 860}, false, true, true, true, true}, // under the panel: the hot box
        {{720, 740}, false, true, false, true, true}, // 136 under the visible top: drop zone's edge
        {{720, 739}, false, true, false, false, true},
        {{720, 735}, false, true, false, false, false}, // more than 140 under the visible top
        {{230, 880}, true, true, false, false, true}, // far left: |x - 720| > max(489.6, 340)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p.x() << "," << c.p.y());
        EXPECT_EQ(g.inBand(c.p), c.inBand);
        EXPECT_EQ(g.awayFromCentre(c.p), c.away);
        EXPECT_EQ(g.inHotBox(c.p), c.hotBox);
        EXPECT_EQ(g.inDropZone(c.p), c.dropZone);
        EXPECT_EQ(g.nearVisibleTop(c.p), c.nearVisibleTop);
    }
}

// On a notched screen the pill hangs from the top edge, so its y is 982 - 40 = 942. Points over it
// count as away from the centre although they lie in the middle of the band.
TEST(ShelfPointerGeometryTest, TheIslandPillOfANotchedScreenIsNeverTheCentre)
{
    foundation::NotchGeometry g;
    g.frame = QRectF(0, 0, 1512, 982);
    g.visibleFrame = QRectF(0, 0, 1512, 950);
    g.safeAreaTop = 32;
    g.kind = foundation::NotchKind::notch;
    g.anchorRect = QRectF(661, 950, 190, 32);
    const auto pill = fusedIslandPillFrame(g);
    ASSERT_TRUE(pill);
    // Width 190 + 36, height max(32, 40), x = round(756 - 113).
    EXPECT_EQ(*pill, QRectF(643, 942, 226, 40));
    // The centre reaches 1512 * 0.22 = 332.64 to either side of x = 756. The point at 900 is only
    // 144 away and right of the pill's edge at 869, so it is in the centre; 756 is the exact
    // middle but under the pill, which wins.
    const ShelfPointerGeometry geometry(g);
    EXPECT_DOUBLE_EQ(geometry.centreHalfWidth(), 1512 * 0.22);
    EXPECT_TRUE(geometry.awayFromCentre({756, 970})) << "over the pill";
    EXPECT_FALSE(geometry.awayFromCentre({900, 970})) << "beside the pill, in the band";

    EXPECT_FALSE(fusedIslandPillFrame(plainScreen()));
    // A point 10 below the panel and 18 to its left still counts as near; at 19 to the left it
    // does not.
    EXPECT_TRUE(nearPanel(QRectF(500, 700, 400, 176), {482, 690}));
    EXPECT_FALSE(nearPanel(QRectF(500, 700, 400, 176), {481, 690}));
}

// Both helpers go through m_controller at each call, because several tests reset it and open
// again. A reference got from tick() must not be kept across such a reset.
class PointerTick : public test::PointerFixture {
protected:
    bool revealed() const { return m_controller->revealState().revealed; }
    ShelfPointerTick& tick() { return m_controller->pointerTick(); }
};

// Covers the two delays around a reveal: a hover intent of 0.18 s before it and a grace of 0.65 s
// before the collapse. Both are noticed by the tick, so they end at the first turn after they have
// run out, not on the exact instant.
TEST_F(PointerTick, ThePointerAtTheTopRevealsAfterTheHoverIntentAndLeavingCollapsesAfterTheGrace)
{
    storeImages(2);
    open();
    EXPECT_EQ(m_controller->currentTickInterval(), 0.08);
    m_pointer->moveTo({720, 900});
    // With turns at 0.08, 0.16 and 0.24 the intent begins at 0.08 and is 0.16 s old at the third,
    // just short of 0.18. The fourth, at 0.32, finds it 0.24 s old and reveals.
    m_clock->advance(0.25); // three ticks: the first starts the intent
    EXPECT_FALSE(revealed());
    m_clock->advance(0.08);
    EXPECT_TRUE(revealed()) << "0.18 s after the pointer began asking";
    EXPECT_TRUE(m_controller->window().isVisible());

    m_pointer->moveTo({720, 300});
    // 0.6 s is short of the grace, and the further 0.3 s makes 0.9 s, which leaves room for the
    // turn that first sees the pointer gone and the one that finds the grace over.
    m_clock->advance(0.6);
    EXPECT_TRUE(revealed()) << "inside the 0.65 s grace";
    m_clock->advance(0.3);
    EXPECT_FALSE(revealed());
}

// Half a second is well past the 0.18 s intent, so a row that expects no reveal fails on its place
// or its suppression and not for lack of time.
TEST_F(PointerTick, WhereThePointerAsksForTheShelf)
{
    storeImages(1);
    struct Case {
        QPointF p;
        bool suppress;
        bool reveals;
    };
    const Case cases[] = {
        {{720, 900}, false, true}, // top centre
        {{720, 860}, false, true}, // the hot box under the panel
        {{100, 900}, false, false}, // the top corner
        {{720, 800}, false, false}, // under the hot box
        {{720, 900}, true, false}, // the shell suppresses
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p.x() << "," << c.p.y() << " suppressed " << c.suppress);
        open();
        m_controller->setTopRevealSuppression([&c](QPointF) { return c.suppress; });
        m_pointer->moveTo(c.p);
        m_clock->advance(0.5);
        EXPECT_EQ(revealed(), c.reveals);
        // Dropping the controller takes its revealed state along, so a row that revealed the shelf
        // cannot make the next one pass.
        m_controller.reset();
    }
}

// The full screen window holds back a pointer that merely hovers, in the band as well as in the
// hot box. A drag is judged separately and still reveals from the very point that was refused just
// before.
TEST_F(PointerTick, AFullScreenWindowInFrontKeepsTheTopEdgeButADragStillReachesTheShelf)
{
    storeImages(1);
    open();
    m_pointer->fullScreen = true;
    m_pointer->moveTo({720, 900});
    m_clock->advance(0.5);
    EXPECT_FALSE(revealed()) << "neither the band";
    m_pointer->moveTo({720, 860});
    m_clock->advance(0.5);
    EXPECT_FALSE(revealed()) << "nor the hot box";

    m_pointer->setButtons(true, true);
    m_pointer->startForeignDrag();
    m_clock->advance(0.1);
    EXPECT_TRUE(revealed()) << "a drag in the drop zone";
}

// Accepting a drop and revealing are two steps: a drag from elsewhere makes the view accept
// wherever the pointer is, but the shelf opens only when that drag is high enough.
TEST_F(PointerTick, ADragFromAnotherProgramRevealsTheShelfOnceItReachesTheDropZone)
{
    storeImages(1);
    open();
    m_pointer->setButtons(true, true);
    m_clock->advance(0.2);
    EXPECT_FALSE(m_controller->view().acceptingDrop()) << "a button held down is no drag";

    m_pointer->startForeignDrag();
    m_clock->advance(0.1);
    EXPECT_TRUE(m_controller->view().acceptingDrop());
    EXPECT_FALSE(revealed()) << "still far below the top";
    m_pointer->moveTo({720, 760});
    m_clock->advance(0.1);
    EXPECT_TRUE(revealed());

    m_pointer->setButtons(false, false);
    m_clock->advance(0.1);
    EXPECT_FALSE(m_controller->view().acceptingDrop()) << "the drop ended it";
    // Only the buttons go down again, without a new drag being started. The drag already dealt
    // with must not be taken for a fresh one, or any later press would open the shelf for
    // dropping.
    m_pointer->setButtons(true, true);
    m_clock->advance(0.1);
    EXPECT_FALSE(m_controller->view().acceptingDrop()) << "the same drag does not count twice";
    m_pointer->setButtons(false, false);

    // The stack's drag is marked as a card interaction first. The drag started next is a new one,
    // so its refusal comes from that mark and not from the rule against counting a drag twice.
    m_controller->setCardInteraction(m_controller->stackDrag().dragID, true);
    m_pointer->setButtons(true, true);
    m_pointer->startForeignDrag();
    m_clock->advance(0.1);
    EXPECT_FALSE(m_controller->view().acceptingDrop()) << "the shelf's own drag is not hung back on it";
}

// The clock stands still after the tick has fallen asleep, so the reported moves alone must wake
// it. A press with motion is not enough far from the top; the same motion with a drag under way
// is.
TEST_F(PointerTick, ADragThatBeginsWhileTheTickSleepsWakesIt)
{
    storeImages(1);
    open();
    m_clock->advance(2.0);
    ASSERT_TRUE(tick().isAsleep());
    m_pointer->setButtons(true, true);
    m_pointer->move({720, 400});
    EXPECT_TRUE(tick().isAsleep()) << "a press and move far away, with no drag, leave it asleep";
    m_pointer->startForeignDrag();
    m_pointer->move({720, 410});
    EXPECT_FALSE(tick().isAsleep());
    // The view accepts the drop before move() has returned: waking handles the drag at once
    // instead of leaving it to the next turn.
    EXPECT_TRUE(m_controller->view().acceptingDrop());
}

// Follows the tick as it winds down: 0.08 s between turns, then 0.16 s once it finds itself
// collapsed with the pointer far off, and after 1.9 s at rest no turns at all, shown as an
// interval of 0.
TEST_F(PointerTick, RestingAwayFromTheTopGoesQuietThenSleepsUntilThePointerComesNear)
{
    storeImages(1);
    open();
    m_clock->advance(0.1);
    EXPECT_EQ(m_controller->currentTickInterval(), 0.16) << "collapsed and far from the top";
    m_clock->advance(1.8);
    EXPECT_TRUE(tick().isAsleep());
    EXPECT_FALSE(tick().isRunning());
    EXPECT_EQ(m_controller->currentTickInterval(), 0);

    // The count of pointer queries is compared before and after 30 idle seconds, which catches a
    // timer still running even if isAsleep() claims otherwise.
    const int queries = m_pointer->queries;
    m_clock->advance(30);
    EXPECT_EQ(m_pointer->queries, queries) << "nothing looks at the pointer while asleep";

    m_pointer->move({720, 500});
    EXPECT_TRUE(tick().isAsleep()) << "motion far from the top does not wake it";
    // With a usable top of 876, y = 840 is 36 below it and inside the 44, whereas 500 is 376
    // below.
    m_pointer->move({720, 840}); // within 44 pt of the usable top
    EXPECT_FALSE(tick().isAsleep());
    EXPECT_EQ(m_controller->currentTickInterval(), 0.08) << "woken, then the first tick finds the pointer near";
}

// Guards the gap between the last look at the pointer and the start of its watch. The pointer
// jumps to the top while the watch is being set up, so no event reports it; if the tick slept
// regardless, the shelf would stay shut under a pointer resting at the top.
TEST_F(PointerTick, AMoveToTheTopJustBeforeTheTickSleepsStillReveals)
{
    storeImages(1);
    open();
    m_pointer->movesWhileObserving = QPointF(720, 900);
    m_clock->advance(2.0);
    EXPECT_FALSE(tick().isAsleep()) << "the move went unreported, and the pointer rests at the top";
    // Long enough for the full 0.18 s intent, which has to run as usual although the pointer was
    // found by a different way.
    m_clock->advance(0.4);
    EXPECT_TRUE(revealed());
}

// A press at the top is meant for the menu bar. The shelf gives way at once, without waiting for a
// turn or the grace, and a flag then keeps the hovering pointer from opening it again.
TEST_F(PointerTick, AClickInTheTopBandCollapsesAndBlocksTheRevealUntilThePointerLeaves)
{
    storeImages(1);
    open();
    m_pointer->moveTo({720, 900});
    m_clock->advance(0.4);
    ASSERT_TRUE(revealed());

    m_presses->press(platform::GlobalInputMonitor::Button::left);
    EXPECT_FALSE(revealed());
    EXPECT_TRUE(tick().menuBarSuppressed());
    // More than five times the hover intent, so it is the flag and not a short wait that keeps the
    // shelf shut.
    m_clock->advance(1.0);
    EXPECT_FALSE(revealed()) << "still in the band";

    m_pointer->moveTo({720, 500});
    // The tick needs a turn while the pointer is out of the band to lift the block. Moving away
    // and back with no time between would look as if the pointer had never left.
    m_clock->advance(0.2);
    m_pointer->moveTo({720, 900});
    m_clock->advance(0.6);
    EXPECT_TRUE(revealed()) << "back after leaving the band once";
}

// Pausing has to detach both watches as well as stop the timer; a watch left behind could wake the
// tick of a paused shelf.
TEST_F(PointerTick, APausedShelfHasNoTickAndNoWatches)
{
    storeImages(1);
    open();
    m_controller->setPaused(true);
    EXPECT_FALSE(tick().isRunning());
    EXPECT_EQ(m_pointer->observerCount(), 0);
    EXPECT_EQ(m_presses->observerCount(), 0);
    m_controller->setPaused(false);
    EXPECT_TRUE(tick().isRunning());
}

TEST_F(PointerTick, TheOpenPanelTakesThePointerOnlyOverItsControlsAndCards)
{
    storeImages(2);
    open();
    m_pointer->moveTo({720, 900});
    m_clock->advance(0.4);
    ASSERT_TRUE(revealed());
    // One further turn, so that the region is read after the tick has seen the panel open.
    m_clock->advance(0.08);
    const auto& region = tick().inputRegion();
    ASSERT_TRUE(region);
    const QRect panel = m_controller->view().rect();
    // Overlapping rectangles would be counted twice, so the sum can only be too large. If it is
    // still below the panel's area, some part of the panel is certainly left open to clicks.
    int area = 0;
    for (const QRect& r : *region) {
        EXPECT_TRUE(panel.contains(r)) << "inside the panel";
        area += r.width() * r.height();
    }
    EXPECT_GT(area, 0);
    EXPECT_LT(area, panel.width() * panel.height()) << "empty parts let clicks through";
    // The tick's own region is not enough: it must also have been handed to the platform for this
    // very window.
    EXPECT_TRUE(m_pointer->inputRegions.contains(m_controller->window().windowHandle()));
}

// Shown again with a card more, the panel takes the pointer over its cards as they lie now, before
// any tick: the X window would otherwise keep the region of its last showing, and a click on the
// new card at once would fall through the panel.
TEST_F(PointerTick, APanelShownAgainTakesThePointerOverItsNewLayoutAtOnce)
{
    storeImages(2);
    open();
    // The clock is not advanced in this test, so no turn of the tick can set the region; what is
    // found must come from reveal() itself.
    m_controller->reveal(3.0);
    QWindow* handle = m_controller->window().windowHandle();
    ASSERT_TRUE(handle);
    const QList<QRect> shownFirst = m_pointer->inputRegions.value(handle);
    EXPECT_EQ(shownFirst, interactiveRegion(m_controller->view())) << "set with the showing itself";

    m_controller->collapseQuietly();
    const QUuid added = m_controller->store().appendImage(test::filledImage(40, 30), false, std::nullopt, 300);
    m_controller->showNewCard(added, test::filledImage(40, 30));
    m_controller->reveal(3.0);
    const QList<QRect> now = interactiveRegion(m_controller->view());
    // If the added card left the layout as it was, the old region would equal the new one and the
    // last check would prove nothing.
    ASSERT_NE(now, shownFirst);
    EXPECT_EQ(m_pointer->inputRegions.value(handle), now);
}

// The open shelf stays while something is under way on it, however long the pointer is away,
// and collapses after the usual grace once that ends.
TEST_F(PointerTick, TheOpenShelfStaysWhileSomethingIsUnderWay)
{
    storeImages(2);
    std::atomic<bool> release{false};
    const auto releaseLoader = qScopeGuard([&release] { release = true; });
    // Each row starts something and ends it again. The functions reach the shelf through
    // m_controller and look the card up anew, since the loop makes a new controller for every row
    // and a kept pointer would dangle.
    const struct {
        const char* what;
        std::function<void()> begin;
        std::function<void()> end;
    } cases[] = {
        {"a card is pressed",
         [this] { m_controller->setCardInteraction(m_controller->view().cards()[0]->record().id, true); },
         [this] { m_controller->setCardInteraction(m_controller->view().cards()[0]->record().id, false); }},
        {"the manage menu is open", [this] { m_controller->manageMenu().openManage(); },
         [this] { m_controller->manageMenu().close(); }},
        {"a drag from another program holds something to hang",
         [this] {
             m_pointer->setButtons(true, true);
             m_pointer->startForeignDrag();
         },
         [this] { m_pointer->setButtons(false, false); }},
        {"an import is running",
         [this, &release] {
             release = false;
             // The loader ignores its source and waits for the release, which keeps the import
             // running for as long as the row needs it.
             m_controller->setImageLoader([&release](const ShelfImageSource&, const CancelToken*) -> QImage {
                 while (!release.load()) {
                     QThread::msleep(2);
                 }
                 return test::filledImage(8, 8);
             });
             m_controller->importSource(ShelfImageSource::fromData("bytes"));
         },
         [this, &release] {
             release = true;
             // The picture is loaded in the pool but its result arrives through the event loop, so
             // both have to be served in turn. Waiting at most 10 ms at a time keeps the events
             // flowing.
             while (m_controller->isImporting()) {
                 QThreadPool::globalInstance()->waitForDone(10);
                 QCoreApplication::processEvents();
             }
             m_controller->store().waitForIndex(); // the card is announced once its index is on disk
             QCoreApplication::processEvents();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        open();
        m_pointer->moveTo({720, 900});
        m_clock->advance(0.4);
        ASSERT_TRUE(revealed());
        c.begin();
        m_pointer->moveTo({720, 300});
        // The import's hold and the grace add up to 3.65 s, so after 4 s only the activity itself
        // can still keep the shelf open.
        m_clock->advance(4.0); // past an import's own hold of 3 s and the grace
        EXPECT_TRUE(revealed());
        c.end();
        m_clock->advance(4.5); // past the hold of a card just hung, then the grace
        EXPECT_FALSE(revealed());
        m_controller.reset();
    }
}

// An empty shelf being filled by an import shows its progress instead of the empty state, and
// the pointer tick does not take it for empty either.
TEST_F(PointerTick, AnEmptyShelfBeingFilledIsShownNotReportedEmpty)
{
    // Nothing is stored beforehand, so the shelf has no card while the import runs; that is the
    // state that could be mistaken for empty.
    open();
    int emptyReports = 0;
    QObject::connect(m_controller.get(), &FilmShelfController::emptyShelfRevealed,
                     [&emptyReports](const platform::ScreenRef&, bool) { ++emptyReports; });
    // Shared with the loader: the pool may still read it after this test has returned.
    const auto release = std::make_shared<std::atomic<bool>>(false);
    // The loader spins until it is released, so the guard frees the pool's thread on whatever way
    // the test is left.
    const auto releaseLoader = qScopeGuard([release] { *release = true; });
    m_controller->setImageLoader([release](const ShelfImageSource&, const CancelToken*) -> QImage {
        while (!release->load()) {
            QThread::msleep(2);
        }
        return test::filledImage(8, 8);
    });
    m_controller->importSource(ShelfImageSource::fromData("bytes"));
    // No time has passed yet: starting the import reveals the shelf itself, without the hover
    // intent.
    EXPECT_TRUE(revealed());
    EXPECT_TRUE(m_controller->window().isVisible());
    EXPECT_EQ(status(), QStringLiteral("正在收取图片…"));
    // The pointer now asks for the shelf too, for longer than the intent. The tick meets a shelf
    // without cards and must neither report it empty nor close it.
    m_pointer->moveTo({720, 900});
    m_clock->advance(0.5);
    EXPECT_EQ(emptyReports, 0);
    EXPECT_TRUE(revealed());
    *release = true;
}

// When a gesture ends, what lies under the pointer is hovered at once, not on the next move.
TEST_F(PointerTick, TheCardUnderThePointerIsHoveredAsSoonAsAGestureEnds)
{
    storeImages(2);
    open();
    m_pointer->moveTo({720, 900});
    m_clock->advance(0.4);
    ASSERT_TRUE(revealed());
    FilmCard* pressed = m_controller->view().cards()[0];
    FilmCard* other = m_controller->view().cards()[1];
    m_controller->setCardInteraction(pressed->record().id, true);
    // The card's geometry is in the view's coordinates, so the view maps it. Qt's global points
    // run downwards from the top, hence the conversion before the fake pointer gets them.
    const QPointF onOther = QRectF(other->geometry()).center();
    m_pointer->moveTo(platform::GlobalCoordinates::current().pointFromQt(m_controller->view().mapToGlobal(onOther)));
    // Called by hand so that the check shows hovering refused during the press, and not merely a
    // tick that had no turn yet.
    m_controller->pointerTick().syncHover();
    EXPECT_FALSE(other->hot()) << "no hover while a card is pressed";
    // Ending the interaction must bring the hover by itself: neither a move nor a clock step
    // follows.
    m_controller->setCardInteraction(pressed->record().id, false);
    EXPECT_TRUE(other->hot());
}

// The last card discarded: the shelf closes up to its empty size once the pointer is off it, but
// keeps the pill and its undo chip for the discard status's 5.5 s instead of folding away for
// the island's empty state at once; then it folds, reported once.
TEST_F(PointerTick, TheLastCardsUndoChipStaysForTheDiscardStatus)
{
    // Sends a press and a release to the widget's middle. The buttons given are those held after
    // the event, so the release carries none.
    const auto click = [](QWidget& target) {
        const QPointF at = QRectF(target.rect()).center();
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, at, target.mapTo(target.window(), at), target.mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(&target, &event);
        }
    };
    for (const bool undo : {true, false}) {
        SCOPED_TRACE(undo ? "the chip clicked" : "left alone");
        // Stored anew for each pass, because the test discards the only card.
        storeImages(1);
        open();
        int emptyReports = 0;
        QObject::connect(m_controller.get(), &FilmShelfController::emptyShelfRevealed,
                         [&emptyReports](const platform::ScreenRef&, bool) { ++emptyReports; });
        m_pointer->moveTo({720, 900});
        m_clock->advance(0.4);
        ASSERT_TRUE(revealed());
        click(*m_controller->view().cards()[0]->removeButton());
        ASSERT_TRUE(m_controller->store().records().isEmpty());
        m_pointer->moveTo({720, 300}); // off the shelf: it closes up
        // Past the 0.65 s grace but well within the 5.5 s of the discard status, so it is the undo
        // chip that keeps the shelf revealed.
        m_clock->advance(1.5);
        EXPECT_FALSE(m_controller->removalCompaction().frame()) << "closed up";
        EXPECT_TRUE(revealed());
        EXPECT_TRUE(m_controller->view().statusPill()->offersUndo());
        EXPECT_EQ(emptyReports, 0);
        if (undo) {
            click(*m_controller->view().statusPill());
            EXPECT_EQ(m_controller->store().records().size(), 1);
        } else {
            // Together with the 1.5 s above this makes 6 s since the discard, past the status's
            // 5.5 s. The report must come exactly once, although the tick goes on finding an empty
            // shelf.
            m_clock->advance(4.5);
            EXPECT_FALSE(revealed());
            EXPECT_EQ(emptyReports, 1);
        }
        m_controller.reset();
    }
}

// A hold on a card starts select mode; Escape ends it with the pointer far from the shelf, and
// the key goes back to the other programs.
TEST_F(PointerTick, EscapeEndsSelectModeWhereverThePointerIs)
{
    storeImages(2);
    open();
    // Test and window share this one object, so the press made on it below reaches the window as a
    // key typed in another program would. It is set before select mode begins, which is when the
    // grab is taken.
    auto grab = std::make_shared<platform::FakeHotKeys>();
    m_controller->window().setEscapeGrabConnection([grab] { return grab; });
    m_pointer->moveTo({720, 900});
    m_clock->advance(0.4);
    ASSERT_TRUE(revealed());
    FilmCard& card = *m_controller->view().cards()[0];
    const QPointF at = QRectF(card.rect()).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, at, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&card, &press);
    // The hold is measured on the test's clock, so time has to pass between press and release; a
    // release straight away would be an ordinary click.
    m_clock->advance(0.45);
    QMouseEvent release(QEvent::MouseButtonRelease, at, at, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&card, &release);
    ASSERT_TRUE(m_controller->selection().isActive());
    EXPECT_TRUE(m_controller->window().escapeGrabbed());

    m_pointer->moveTo({100, 200}); // far below the shelf, which select mode keeps revealed
    // Longer than the 0.65 s grace, which shows that select mode holds the shelf open with the
    // pointer away.
    m_clock->advance(1.0);
    ASSERT_TRUE(revealed());
    grab->press(platform::kEscapeKeyCode, 0);
    EXPECT_FALSE(m_controller->selection().isActive());
    EXPECT_FALSE(m_controller->window().escapeGrabbed());
    EXPECT_TRUE(revealed()) << "the first Escape only leaves select mode";
}

} // namespace
} // namespace vq::shelf
