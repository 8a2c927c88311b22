/*
 * Checks the shelf view's button hints and its collapse by scrolling. Times are passed in as plain
 * numbers and wheel events are built by hand, so no test waits for real time or needs a real
 * device. The fixture opens a shelf with two images and counts collapses through the view's
 * callback.
 */
#include "PointerFixture.h"

#include "shelf/views/ShelfActionButton.h"
#include "skin/HUDLabel.h"

#include <QCoreApplication>
#include <QWheelEvent>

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
        // The shelf must start expanded, or the collapse counts below would mean nothing.
        ASSERT_FALSE(view().collapsed());
        view().onCollapse = [this] { ++collapses; };
    }
    FilmShelfView& view() { return m_controller->view(); }
    bool hintShown() { return !view().actionHint()->isHidden(); }
    void scroll(QPoint pixels, QPoint angle, Qt::ScrollPhase phase)
    {
        QWheelEvent event(QPointF(10, 10), QPointF(10, 10), pixels, angle, Qt::NoButton, Qt::NoModifier, phase, false);
        // sendEvent delivers synchronously, so the count can be checked on the next line.
        QCoreApplication::sendEvent(&view(), &event);
    }
    int collapses = 0;
};

TEST_F(ViewPointer, AButtonsHintWaitsAThirdOfASecondAndMovingOnRestartsTheWait)
{
    const QPointF paste = QRectF(view().pasteButton()->geometry()).center();
    const QPointF manage = QRectF(view().manageButton()->geometry()).center();
    view().updateActionHint(paste, 10.0);
    EXPECT_TRUE(view().pasteButton()->hot);
    // The wait began at 10.0, so 0.29 s is still too short and 0.3 s is enough.
    view().updateActionHint(paste, 10.29);
    EXPECT_FALSE(hintShown());
    view().updateActionHint(paste, 10.3);
    ASSERT_TRUE(hintShown());
    EXPECT_EQ(view().actionHint()->text(), view().pasteButton()->helpText());
    EXPECT_GT(view().actionHint()->y(), view().pasteButton()->geometry().bottom()) << "just below the button";

    // The first button's hint is already showing here, so this also checks that moving on hides
    // it.
    view().updateActionHint(manage, 10.5);
    EXPECT_FALSE(hintShown()) << "another button starts its own wait";
    EXPECT_FALSE(view().pasteButton()->hot);
    view().updateActionHint(QPointF(-100, -100), 11);
    EXPECT_FALSE(hintShown());
    EXPECT_FALSE(view().manageButton()->hot);
}

TEST_F(ViewPointer, ScrollingUpCollapsesOncePerGestureAndADownwardMoveResetsTheSum)
{
    scroll({0, 21}, {0, 0}, Qt::ScrollBegin);
    EXPECT_EQ(collapses, 0) << "21 points";
    // Had the sum merely dropped by 5, the next scroll would bring it to 37 and collapse the
    // shelf; starting again from zero leaves it at 21.
    scroll({0, -5}, {0, 0}, Qt::ScrollUpdate);
    scroll({0, 21}, {0, 0}, Qt::ScrollUpdate);
    EXPECT_EQ(collapses, 0) << "the downward move started the sum again";
    scroll({0, 1}, {0, 0}, Qt::ScrollUpdate);
    EXPECT_EQ(collapses, 1) << "the 22nd point";
    // The gesture goes far past the threshold again without a second collapse, until ScrollEnd
    // closes it.
    scroll({0, 40}, {0, 0}, Qt::ScrollUpdate);
    EXPECT_EQ(collapses, 1) << "once per gesture";
    scroll({0, 0}, {0, 0}, Qt::ScrollEnd);

    // A wheel mouse sends no phases and no pixels, only an angle of 120 per notch, so 240 is two
    // notches and 360 three.
    scroll({}, {0, 240}, Qt::NoScrollPhase);
    EXPECT_EQ(collapses, 1) << "two wheel lines";
    scroll({}, {0, 360}, Qt::NoScrollPhase);
    EXPECT_EQ(collapses, 2) << "three lines in one wheel event";
}

} // namespace
} // namespace vq::shelf
