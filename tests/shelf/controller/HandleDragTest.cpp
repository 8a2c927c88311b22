/*
 * Presses, holds and drags the shelf's handle and checks which of three things results: a click, a
 * long press that asks to hide the shelf, or a drag of every film. The fixture reveals a shelf
 * with three films, records the handle's signals in calls and replaces the drag itself with a
 * function that notes what was offered and returns a chosen drop result. Time moves only when a
 * test advances the clock, apart from the times given to the events themselves.
 */
#include "PointerFixture.h"

#include "shelf/controller/ShelfPresentation.h"
#include "shelf/controller/StackDrag.h"
#include "shelf/import/ShelfSources.h"
#include "shelf/views/FilmCard.h"
#include "shelf/views/HandlePointer.h"
#include "shelf/views/ShelfCordView.h"
#include "shelf/views/ShelfHandle.h"

#include <QCoreApplication>
#include <QFile>
#include <QMimeData>
#include <QMouseEvent>

namespace vq::shelf {
namespace {

// The handle of a revealed shelf with three films, driven by mouse events sent one at a time.
class HandleDrags : public test::PointerFixture {
protected:
    // Resting the pointer at this point for 0.4 s reveals the shelf. The asserts stop a test whose
    // handle is not expanded, since a collapsed one has neither hold nor drag.
    void SetUp() override
    {
        records = storeImages(3);
        open();
        m_pointer->moveTo({720, 900});
        m_clock->advance(0.4);
        ASSERT_TRUE(m_controller->revealState().revealed);
        ASSERT_TRUE(handle().state().expanded);
        // The handle's click and long press are heard here instead of by the view.
        QObject::disconnect(&handle(), &ShelfHandle::activated, &m_controller->view(), nullptr);
        QObject::disconnect(&handle(), &ShelfHandle::hideRequested, &m_controller->view(), nullptr);
        QObject::connect(&handle(), &ShelfHandle::activated, [this] { calls << QStringLiteral("invoke"); });
        QObject::connect(&handle(), &ShelfHandle::hideRequested, [this] { calls << QStringLiteral("hide"); });
        // Stands in for the system's drag, which would need a real pointer and a drop target. The
        // state of the shelf is read inside it because the interaction and the dimming are gone
        // once the drag has ended.
        HandlePointer::of(handle())->setDragRunner([this](const QMimeData& mime, Qt::DropActions allowed) {
            urls = mime.urls();
            // The films' ids come as one text, separated by line breaks.
            owned = QString::fromLatin1(mime.data(loader::ownedFilmDragType)).split(u'\n');
            offered = allowed;
            duringDrag = m_controller->isInteracting(m_controller->stackDrag().dragID);
            for (const FilmCard* card : m_controller->view().cards()) {
                // Ends up true only if the drag is registered as an interaction and every card is
                // dimmed; one card left out makes it false.
                duringDrag = duringDrag && card->isDraggingOut();
            }
            unclipped = m_controller->view().cord()->unclippedIndices().size();
            return dropAction;
        });
    }

    ShelfHandle& handle() { return *m_controller->view().handle(); }
    void send(QEvent::Type type, QPointF offset, quint64 timestamp = 0)
    {
        // Offsets count from the middle of the handle, so the tests do not depend on its size or
        // place.
        const QPointF at = QRectF(handle().rect()).center() + offset;
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, at, handle().mapToGlobal(at),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, Qt::NoModifier);
        event.setTimestamp(timestamp);
        QCoreApplication::sendEvent(&handle(), &event);
    }
    // Press, one move and release without any clock time between them. A dx of 6 starts a drag, 4
    // is still a click.
    void dragBy(double dx)
    {
        send(QEvent::MouseButtonPress, {0, 0});
        send(QEvent::MouseMove, {dx, 0});
        send(QEvent::MouseButtonRelease, {dx, 0});
    }

    QList<FilmRecord> records;
    QStringList calls;
    QList<QUrl> urls;
    QStringList owned;
    Qt::DropActions offered;
    // What the replaced drag reports as its result; set it before dragBy().
    Qt::DropAction dropAction = Qt::CopyAction;
    bool duringDrag = false;
    qsizetype unclipped = 0;
};

TEST_F(HandleDrags, AStackDragHandsOutEveryFilmOneURIEachAndOnlyCopies)
{
    dragBy(6);
    ASSERT_EQ(urls.size(), 3);
    QStringList ids;
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(urls[i].isLocalFile());
        EXPECT_TRUE(QFile::exists(urls[i].toLocalFile()));
        // The drag data carries the ids in capitals without braces, so the expected ones are
        // written the same way.
        ids << records[i].id.toString(QUuid::WithoutBraces).toUpper();
    }
    EXPECT_EQ(owned, ids) << "oldest first, each marked as the shelf's own";
    EXPECT_EQ(offered, Qt::DropActions(Qt::CopyAction)) << "the films stay on the shelf";
    EXPECT_TRUE(duringDrag) << "the drag keeps the shelf up and the cards dimmed";
    EXPECT_EQ(unclipped, 3);
    // The drag is over: the shelf is released and the cards are clipped by the cord again.
    EXPECT_FALSE(m_controller->isInteracting(m_controller->stackDrag().dragID));
    EXPECT_TRUE(m_controller->view().cord()->unclippedIndices().isEmpty());
    EXPECT_EQ(status(), "已抓取所有");
    EXPECT_EQ(m_controller->store().records().size(), 3);
    EXPECT_TRUE(calls.isEmpty()) << "a drag is no click and cancels the long press";
    // Well past the hold time, so a timer the press had left behind would show up as "hide".
    m_clock->advance(1.0);
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(HandleDrags, ACancelledStackDragSettlesTheCardsAndSaysNothing)
{
    // Qt's result for a drag that nobody accepted.
    dropAction = Qt::IgnoreAction;
    dragBy(6);
    ASSERT_EQ(urls.size(), 3);
    EXPECT_EQ(status(), "");
    for (const FilmCard* card : m_controller->view().cards()) {
        EXPECT_FALSE(card->isDraggingOut());
    }
    // The clock has not moved since the drop, so the cord is looked at while its pluck still runs.
    EXPECT_TRUE(m_controller->view().cord()->pluckRunning());
}

TEST_F(HandleDrags, AFilmWhoseFileVanishedIsLeftOutOfTheStack)
{
    // The middle film goes, so the check also shows that the two left keep their order.
    ASSERT_TRUE(QFile::remove(path(records[1].posterFileName())));
    const QList<StackDragItem> items = m_controller->stackDrag().itemsForAll();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].id, records[0].id);
    EXPECT_EQ(items[1].id, records[2].id);
    EXPECT_TRUE(items[0].offersImageData);
    ASSERT_TRUE(items[0].loadImage);
    // The picture comes from a function called on demand, and it has to find the file that is
    // still there.
    EXPECT_FALSE(items[0].loadImage().isNull());
}

TEST_F(HandleDrags, HoldingTheExpandedHandleSilencesTheShelfOnceAndSwallowsTheRelease)
{
    send(QEvent::MouseButtonPress, {0, 0});
    // Nothing at 0.54 s and "hide" by 0.56 s: the handle's hold time lies between, longer than the
    // round button's.
    m_clock->advance(0.54);
    EXPECT_TRUE(calls.isEmpty());
    m_clock->advance(0.02);
    EXPECT_EQ(calls, QStringList{"hide"});
    send(QEvent::MouseButtonRelease, {0, 0});
    EXPECT_EQ(calls, QStringList{"hide"}) << "the release after a hold is no click";

    calls.clear();
    dragBy(4);
    EXPECT_EQ(calls, QStringList{"invoke"}) << "4 pt is still a click";
    EXPECT_TRUE(urls.isEmpty());
    m_clock->advance(1.0);
    EXPECT_EQ(calls, QStringList{"invoke"}) << "the click ended the pending hold";
}

// The handle's long press has the card's race: the events' own times decide.
TEST_F(HandleDrags, ALongPressIsDecidedByTheTimesOfThePressAndItsRelease)
{
    struct Case {
        const char* what;
        // In milliseconds, while the next field is in seconds on the clock.
        quint64 release; // the press is at 5000
        double readReleaseAfter;
        bool hide;
    };
    // The event times alone set the result. 5100 is a press of 100 ms and a click even when read
    // 0.8 s later; 5560 is 560 ms and a hold though the clock shows 0.3 s. 5540 falls just short
    // and is a click.
    const Case cases[] = {
        {"quick release read after the timer", 5100, 0.8, false},
        {"long release read after the timer", 5600, 0.9, true},
        {"long release read before the late timer", 5560, 0.3, true},
        {"quick release read before the timer", 5540, 0.3, false},
    };
    m_pointer->setButtons(false, false); // the desktop has seen every release by the time of the timer
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        calls.clear();
        send(QEvent::MouseButtonPress, {0, 0}, 5000);
        m_clock->advance(c.readReleaseAfter);
        EXPECT_TRUE(calls.isEmpty()) << "nothing acts before the release is read";
        send(QEvent::MouseButtonRelease, {0, 0}, c.release);
        // A timer still pending would add a second entry here; each press must give exactly one.
        m_clock->advance(1.0);
        EXPECT_EQ(calls, QStringList{c.hide ? "hide" : "invoke"});
    }
}

TEST_F(HandleDrags, TheCollapsedHandleHasNoHoldAndNothingToDrag)
{
    // A default state is a collapsed shelf; applying the presentation carries it to the handle, as
    // the assert confirms.
    m_controller->setRevealState(ShelfRevealState{});
    m_controller->presentation().applyPresentation(false);
    ASSERT_FALSE(handle().state().expanded);
    send(QEvent::MouseButtonPress, {0, 0});
    EXPECT_FALSE(HandlePointer::of(handle())->holdPending());
    // A distance of 8 is more than the 6 that starts a drag on the expanded handle, yet the
    // release near the middle still counts as a click.
    send(QEvent::MouseMove, {8, 0});
    send(QEvent::MouseButtonRelease, {2, 0});
    EXPECT_TRUE(urls.isEmpty());
    EXPECT_EQ(calls, QStringList{"invoke"});
}

} // namespace
} // namespace vq::shelf
