/*
 * Sends pointer positions and wheel events straight to the view of an opened shelf and checks the
 * hint under a button, the collapse on scrolling up and the cursor for each place. SetUp opens the
 * shelf and counts collapse requests instead of letting the controller act on them. The cursor
 * tests need two positions that agree: the point given to resolvePointerHover() and the desktop's
 * pointer, converted through mapToGlobal() and GlobalCoordinates. The outcome is read mainly from
 * the window's desired cursor, which is empty when the shelf wants none.
 */
#include "PointerFixture.h"

#include "platform/GlobalCoordinates.h"
#include "shelf/views/FilmCard.h"
#include "shelf/views/ShelfActionButton.h"
#include "shelf/views/ShelfCursors.h"
#include "shelf/views/ShelfStatusView.h"
#include "shelf/views/ShelfWindow.h"
#include "skin/HUDLabel.h"

#include <QCoreApplication>
#include <QWheelEvent>

#include <functional>

namespace vq::shelf {
namespace {

// The open shelf's view, driven directly with points in its own coordinates.
class ViewPointer : public test::PointerFixture {
protected:
    void SetUp() override
    {
        storeImages(2);
        open();
        m_pointer->moveTo({720, 900});
        m_clock->advance(0.4);
        // A fatal failure in SetUp skips the test body, so no test runs against a shelf that is
        // still collapsed.
        ASSERT_FALSE(view().collapsed());
        // Counted here instead of carried out: the shelf stays as it is between the gestures.
        QObject::disconnect(&view(), &FilmShelfView::collapseRequested, m_controller.get(), nullptr);
        QObject::connect(&view(), &FilmShelfView::collapseRequested, [this] { ++collapses; });
    }
    FilmShelfView& view() { return m_controller->view(); }
    // The card with its picture in (the pool loads them later); the point on that picture.
    static QImage pictured(FilmCard& card)
    {
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        card.setThumbnail(picture);
        return picture;
    }
    static QPointF onPicture(const FilmCard& card)
    {
        // Halfway across the card and 12 below its top, in the coordinates of the card's parent.
        return QRectF(card.geometry()).topLeft() + QPointF(card.width() / 2.0, 12);
    }
    bool hintShown() { return !view().actionHint()->isHidden(); }
    void scroll(QPoint pixels, QPoint angle, Qt::ScrollPhase phase)
    {
        // Tests fill either the pixels, as a touchpad does, or only the angle, as a plain wheel
        // does.
        QWheelEvent event(QPointF(10, 10), QPointF(10, 10), pixels, angle, Qt::NoButton, Qt::NoModifier, phase, false);
        QCoreApplication::sendEvent(&view(), &event);
    }
    int collapses = 0;
};

TEST_F(ViewPointer, AButtonsHintWaitsAThirdOfASecondAndMovingOnRestartsTheWait)
{
    const QPointF paste = QRectF(view().pasteButton()->geometry()).center();
    const QPointF manage = QRectF(view().manageButton()->geometry()).center();
    // The time is passed in by hand, which makes the wait exact: begun at 10.0, the hint is still
    // off at 10.29 and on at 10.3, after 0.3 seconds.
    view().updateActionHint(paste, 10.0);
    EXPECT_TRUE(view().pasteButton()->hot());
    view().updateActionHint(paste, 10.29);
    EXPECT_FALSE(hintShown());
    view().updateActionHint(paste, 10.3);
    ASSERT_TRUE(hintShown());
    EXPECT_EQ(view().actionHint()->text(), QStringLiteral("挂入剪贴板图片")) << "a button without help shows its title";
    EXPECT_GT(view().actionHint()->y(), view().pasteButton()->geometry().bottom()) << "just below the button";

    view().updateActionHint(manage, 10.5);
    EXPECT_FALSE(hintShown()) << "another button starts its own wait";
    EXPECT_FALSE(view().pasteButton()->hot());
    // By 11 the manage button's wait from 10.5 would be over, so a hint now would mean that
    // leaving the button had not cancelled it.
    view().updateActionHint(QPointF(-100, -100), 11);
    EXPECT_FALSE(hintShown());
    EXPECT_FALSE(view().manageButton()->hot());
}

TEST_F(ViewPointer, ScrollingUpCollapsesOncePerGestureAndADownwardMoveResetsTheSum)
{
    scroll({0, 21}, {0, 0}, Qt::ScrollBegin);
    EXPECT_EQ(collapses, 0) << "21 points";
    // Without the reset the sum would be 21 - 5 + 21 = 37 and collapse too early. It restarts from
    // 0, not from -5: 21 and then 1 more make 22.
    scroll({0, -5}, {0, 0}, Qt::ScrollUpdate);
    scroll({0, 21}, {0, 0}, Qt::ScrollUpdate);
    EXPECT_EQ(collapses, 0) << "the downward move started the sum again";
    scroll({0, 1}, {0, 0}, Qt::ScrollUpdate);
    EXPECT_EQ(collapses, 1) << "the 22nd point";
    scroll({0, 40}, {0, 0}, Qt::ScrollUpdate);
    EXPECT_EQ(collapses, 1) << "once per gesture";
    scroll({0, 0}, {0, 0}, Qt::ScrollEnd);

    // An angle of 120 is one wheel notch, so 240 is two and 360 three. These events carry no
    // phase, and the collapse of the gesture before does not hold them back.
    scroll({}, {0, 240}, Qt::NoScrollPhase);
    EXPECT_EQ(collapses, 1) << "two wheel lines";
    scroll({}, {0, 360}, Qt::NoScrollPhase);
    EXPECT_EQ(collapses, 2) << "three lines in one wheel event";
}

// Which cursor the shelf shows where: p goes to the view, and the desktop's pointer is put at the
// same place so that the frontmost-window test sees it over the shelf.
TEST_F(ViewPointer, EachPartOfTheShelfShowsItsCursor)
{
    enum class Shown { grab, arrow, pointingHand, nothing };
    FilmCard* card = view().cards().first();
    const QPointF picture = onPicture(*card);
    const QPointF empty(4, view().height() - 4);
    struct Case {
        const char* what;
        QPointF p;
        std::function<void()> arrange;
        Shown shown;
    };
    const Case cases[] = {
        {"a card's picture", picture, [] {}, Shown::grab},
        {"a card being discarded", picture, [card] { card->setDiscarding(true); }, Shown::arrow},
        {"a card in select mode", picture, [card] { card->setSelectMode(true); }, Shown::arrow},
        {"a card without a picture", picture, [card] { card->setThumbnail(QImage()); }, Shown::arrow},
        {"another window in front", picture, [this] { m_pointer->frontmost = false; }, Shown::nothing},
        {"the undo chip", {}, [this] { view().setStatus(QStringLiteral("已丢弃"), false, true); }, Shown::pointingHand},
        {"an empty part of the panel", empty, [] {}, Shown::nothing},
    };
    const QImage thumbnail = pictured(*card);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each round first undoes what the cases can change, including the picture that one of
        // them takes away, so no case leans on the order of the list.
        card->setDiscarding(false);
        card->setSelectMode(false);
        card->setThumbnail(thumbnail);
        m_pointer->frontmost = true;
        view().setStatus(QString(), false, false);
        c.arrange();
        // The pill has its place only after arrange() has set the status, so the undo chip's case
        // leaves p null and the centre is worked out here.
        const QPointF p = c.p.isNull() ? QRectF(view().statusPill()->geometry()).center() : c.p;
        m_pointer->moveTo(platform::GlobalCoordinates::current().pointFromQt(view().mapToGlobal(p)));
        view().resolvePointerHover(p);
        const auto& desired = m_controller->window().desiredShelfCursor();
        switch (c.shown) {
        case Shown::grab:
            ASSERT_TRUE(desired);
            // Both hands are pixmap cursors, whose shape() is just Qt::BitmapCursor, so they have
            // to be compared by more than shape.
            EXPECT_TRUE(sameCursor(*desired, shelfGrabCursor()));
            break;
        case Shown::arrow:
            ASSERT_TRUE(desired);
            EXPECT_EQ(desired->shape(), Qt::ArrowCursor);
            break;
        case Shown::pointingHand:
            ASSERT_TRUE(desired);
            EXPECT_EQ(desired->shape(), Qt::PointingHandCursor);
            break;
        case Shown::nothing:
            EXPECT_FALSE(desired) << "the shelf gives the cursor up";
            EXPECT_EQ(m_controller->window().cursor().shape(), Qt::ArrowCursor);
            break;
        }
    }
}

TEST_F(ViewPointer, AfterADiscardTheArrowStaysUntilThePointerMovesMoreThanThreePoints)
{
    FilmCard* card = view().cards().first();
    pictured(*card);
    const QPointF picture = onPicture(*card);
    const QPointF screen = platform::GlobalCoordinates::current().pointFromQt(view().mapToGlobal(picture));
    m_pointer->moveTo(screen);
    view().lockDiscardArrow(picture, screen);
    // Only the desktop's pointer moves while the view point stays the same, so the lock is
    // measured on the screen. An offset of (3, 0) is exactly 3 away and keeps the arrow; (3, 1) is
    // about 3.16 away, which ends the lock and clears its point.
    m_pointer->moveTo(screen + QPointF(3, 0));
    view().resolvePointerHover(picture);
    ASSERT_TRUE(m_controller->window().desiredShelfCursor());
    EXPECT_EQ(m_controller->window().desiredShelfCursor()->shape(), Qt::ArrowCursor) << "3 points is still locked";

    m_pointer->moveTo(screen + QPointF(3, 1));
    view().resolvePointerHover(picture);
    ASSERT_TRUE(m_controller->window().desiredShelfCursor());
    EXPECT_TRUE(sameCursor(*m_controller->window().desiredShelfCursor(), shelfGrabCursor()));
    EXPECT_FALSE(view().discardArrowLockScreenPoint());
}

TEST_F(ViewPointer, LeavingACardForAnEmptyPlaceGivesBackTheCursorItHadBefore)
{
    FilmCard* card = view().cards().first();
    pictured(*card);
    const QPointF picture = onPicture(*card);
    m_pointer->moveTo(platform::GlobalCoordinates::current().pointFromQt(view().mapToGlobal(picture)));
    // The shelf sets no I-beam in these tests, so finding it again proves that the old cursor was
    // saved and put back, not replaced by the arrow.
    m_controller->window().setCursor(Qt::IBeamCursor);
    view().resolvePointerHover(picture);
    EXPECT_EQ(view().cursorBeforeHand()->shape(), Qt::IBeamCursor);
    view().releaseHandCursor(false, false);
    EXPECT_EQ(m_controller->window().cursor().shape(), Qt::IBeamCursor);
    EXPECT_FALSE(view().cursorBeforeHand());
}

} // namespace
} // namespace vq::shelf
