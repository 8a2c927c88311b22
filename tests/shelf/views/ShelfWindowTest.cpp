/*
 * Drives a ShelfWindow with hand-made Qt events and a fake hot key service to see which keys it
 * consumes, when it grabs Escape, which pointer moves it passes on and how it counts cursor
 * changes. Escape can arrive as a key event through handleKey() or as a grabbed hot key, and both
 * end in escapePressed. The grab needs a reason, the pointer over the window or a hold that was
 * asked for, and also a window that is shown and takes the mouse. The last test compares the two
 * hand cursors.
 */
#include "platform/FakeHotKeys.h"
#include "platform/KeyCodes.h"
#include "shelf/views/ShelfCursors.h"
#include "shelf/views/ShelfWindow.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace vq::shelf {
namespace {

TEST(ShelfWindow, EscapeIsAlwaysConsumedAndOnlyExactlyCtrlQIsSwallowed)
{
    ShelfWindow window;
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    EXPECT_TRUE(window.handleKey(&escape)) << "swallowed even with nobody listening";
    int escapes = 0;
    QObject::connect(&window, &ShelfWindow::escapePressed, [&] { ++escapes; });
    EXPECT_TRUE(window.handleKey(&escape));
    EXPECT_EQ(escapes, 1);
    QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    EXPECT_FALSE(window.handleKey(&other));

    // Modifiers must match exactly once the keypad flag is set aside, so Ctrl+Shift+Q and
    // Ctrl+Alt+Q are let through.
    const std::pair<Qt::KeyboardModifiers, bool> cases[] = {
        {Qt::ControlModifier, true},
        {Qt::ControlModifier | Qt::KeypadModifier, true},
        {Qt::ControlModifier | Qt::ShiftModifier, false},
        {Qt::ControlModifier | Qt::AltModifier, false},
        {Qt::MetaModifier, false},
    };
    for (const auto& [modifiers, swallowed] : cases) {
        QKeyEvent q(QEvent::KeyPress, Qt::Key_Q, modifiers);
        EXPECT_EQ(window.handleKeyEquivalent(&q), swallowed) << int(modifiers);
    }
}

TEST(ShelfWindow, ForwardsPointerMovesButNotDrags)
{
    ShelfWindow window;
    QList<QPointF> moves;
    QObject::connect(&window, &ShelfWindow::pointerMoved, [&](QPointF point) { moves.append(point); });
    QMouseEvent move(QEvent::MouseMove, QPointF(10, 5), QPointF(10, 5), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    // The changed button is NoButton in both events, as in any move; only the held left button in
    // the next argument makes this one a drag.
    QMouseEvent drag(QEvent::MouseMove, QPointF(12, 5), QPointF(12, 5), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &move);
    QCoreApplication::sendEvent(&window, &drag);
    EXPECT_EQ(moves, QList<QPointF>{QPointF(10, 5)});
}

// The panel never has the keyboard: Escape is grabbed while the pointer is over it, and only
// while it takes the pointer.
TEST(ShelfWindow, GrabsEscapeWhileThePointerIsOverIt)
{
    auto grab = std::make_shared<platform::FakeHotKeys>();
    ShelfWindow window;
    // The lambda hands out the same fake each time, so the test can press the grabbed key and
    // count the releases on it.
    window.setEscapeGrabConnection([grab] { return grab; });
    int escapes = 0;
    QObject::connect(&window, &ShelfWindow::escapePressed, [&] { ++escapes; });
    window.show();
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QEvent leave(QEvent::Leave);

    QCoreApplication::sendEvent(&window, &enter);
    ASSERT_TRUE(window.escapeGrabbed());
    grab->press(platform::kEscapeKeyCode, 0); // another program has the keyboard
    EXPECT_EQ(escapes, 1);
    QCoreApplication::sendEvent(&window, &leave);
    EXPECT_FALSE(window.escapeGrabbed()) << "elsewhere Escape is the other programs' key";
    grab->press(platform::kEscapeKeyCode, 0);
    EXPECT_EQ(escapes, 1);

    QCoreApplication::sendEvent(&window, &enter);
    window.setIgnoresMouseEvents(true);
    EXPECT_FALSE(window.escapeGrabbed()) << "a shelf that lets clicks through";
    QCoreApplication::sendEvent(&window, &enter);
    EXPECT_FALSE(window.escapeGrabbed());
    window.setIgnoresMouseEvents(false);
    QCoreApplication::sendEvent(&window, &enter);
    window.hide();
    EXPECT_FALSE(window.escapeGrabbed()) << "a hidden shelf";
    // One release each for the leave, for letting clicks through and for hide(). The enter sent
    // while clicks passed through grabbed nothing, so it adds none.
    EXPECT_EQ(grab->unregisterCount(), 3);
}

// Select mode holds Escape wherever the pointer is; its end gives the key back, unless the
// pointer is over the panel.
TEST(ShelfWindow, HoldsEscapeForAsLongAsAskedWhereverThePointerIs)
{
    auto grab = std::make_shared<platform::FakeHotKeys>();
    ShelfWindow window;
    window.setEscapeGrabConnection([grab] { return grab; });
    int escapes = 0;
    QObject::connect(&window, &ShelfWindow::escapePressed, [&] { ++escapes; });
    window.show();
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QEvent leave(QEvent::Leave);

    window.setHoldsEscape(true);
    ASSERT_TRUE(window.escapeGrabbed());
    QCoreApplication::sendEvent(&window, &enter);
    QCoreApplication::sendEvent(&window, &leave);
    EXPECT_TRUE(window.escapeGrabbed()) << "the pointer left: still held";
    grab->press(platform::kEscapeKeyCode, 0);
    EXPECT_EQ(escapes, 1);
    window.hide();
    EXPECT_FALSE(window.escapeGrabbed()) << "a hidden shelf takes no key";
    // hide() and setIgnoresMouseEvents(true) release the key but leave the hold in force, so
    // undoing either one grabs it again without a new setHoldsEscape() or enter event.
    window.show();
    EXPECT_TRUE(window.escapeGrabbed()) << "shown again while the hold lasts";
    window.setIgnoresMouseEvents(true);
    EXPECT_FALSE(window.escapeGrabbed());
    window.setIgnoresMouseEvents(false);
    EXPECT_TRUE(window.escapeGrabbed());

    // Pointer and hold are separate reasons for the grab: the key is given back only when both are
    // gone.
    QCoreApplication::sendEvent(&window, &enter);
    window.setHoldsEscape(false);
    EXPECT_TRUE(window.escapeGrabbed()) << "the pointer is over the panel";
    QCoreApplication::sendEvent(&window, &leave);
    EXPECT_FALSE(window.escapeGrabbed());
    window.setHoldsEscape(true);
    window.setHoldsEscape(false);
    EXPECT_FALSE(window.escapeGrabbed());
}

TEST(ShelfWindow, CursorCommitsCountGenerations)
{
    ShelfWindow window;
    window.commitShelfCursor(shelfGrabCursor(), false);
    // Later counts are compared with this value, so the test does not depend on where counting
    // starts. Clearing the cursor counts as a change too.
    const int first = window.cursorCommitGeneration();
    window.commitShelfCursor(shelfGrabCursor(), false);
    EXPECT_EQ(window.cursorCommitGeneration(), first) << "the same cursor twice";
    window.commitShelfCursor(shelfGrabbingCursor(), false);
    EXPECT_EQ(window.cursorCommitGeneration(), first + 1);
    EXPECT_TRUE(window.desiredShelfCursor()) << "recorded while hidden";
    window.clearShelfCursor();
    EXPECT_EQ(window.cursorCommitGeneration(), first + 2);
    EXPECT_FALSE(window.desiredShelfCursor());
}

TEST(ShelfCursors, HandsShareSizeAndHotSpot)
{
    for (const QCursor* cursor : {&shelfGrabCursor(), &shelfGrabbingCursor()}) {
        EXPECT_EQ(cursor->hotSpot(), QPoint(16, 18));
        // deviceIndependentSize() divides out the pixmap's pixel ratio, so 32 x 34 holds at any
        // scale. With equal sizes and hot spots the hand does not jump when it closes.
        EXPECT_EQ(cursor->pixmap().deviceIndependentSize(), QSizeF(32, 34));
    }
    // A path inside the 32 x 34 area loses nothing at the pixmap's edge.
    EXPECT_TRUE(QRectF(0, 0, 32, 34).contains(shelfGrabCursorPath().boundingRect()));
    EXPECT_TRUE(QRectF(0, 0, 32, 34).contains(shelfGrabbingCursorPath().boundingRect()));
}

} // namespace
} // namespace vq::shelf
