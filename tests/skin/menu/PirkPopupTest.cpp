/*
 * Opens PirkPopup windows and checks their placement, submenus, scrolling, tips and the ways they
 * close. The fixture replaces the clock, the global input monitor and the compositor state, and
 * reports the primary screen as the visible frame, so that a test decides timing and available
 * room itself. Most tests go through present(), then send keys to the panel's handler, select rows
 * as a pointer would, or press buttons on the fake monitor. A submenu is a popup of its own,
 * reached from its parent through submenuPopup(), so checks walk down the chain from the root.
 */
#include "menu/MenuTestSupport.h"
#include "platform/Compositing.h"
#include "platform/FakeGlobalInputMonitor.h"
#include "platform/Services.h"
#include "skin/FloatingWindow.h"
#include "skin/HUDLabel.h"
#include "skin/menu/MenuTip.h"
#include "skin/menu/MenuToggleSwitch.h"
#include "skin/menu/MenuRowButton.h"
#include "skin/menu/PirkMenuView.h"
#include "skin/menu/PirkPopup.h"
#include "support/ShapedWindowPixels.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolTip>
#include <QWindow>

#include <gtest/gtest.h>

using namespace vq;
using namespace vq::skin;

namespace {

class PirkPopupTest : public ::testing::Test {
protected:
    // Without a compositor the panel holds no room for a shadow: the placement below is the
    // menu's own.
    std::shared_ptr<platform::FakeCompositing> m_compositing = [] {
        auto compositing = std::make_shared<platform::FakeCompositing>();
        compositing->setRunning(false);
        return compositing;
    }();
    // Installed while the members are initialised, so it is in force before any test body can
    // create a popup.
    platform::ScopedService<platform::Compositing> m_compositingGuard{m_compositing};

    // The body runs after the members are built, so the fixture has already set up its services.
    // Its destructor resets them, and nothing needs undoing here.
    PirkPopupTest()
    {
        const QRectF screen(QGuiApplication::primaryScreen()->geometry());
        // Every point gets the same answer, the full geometry of the primary screen, with no room
        // taken off for panels or task bars.
        menuServices().visibleFrameAt = [screen](QPointF) { return std::optional<QRectF>(screen); };
    }

    // The signal is connected on the root popup only, so closing a submenu does not raise
    // dismissals.
    std::unique_ptr<PirkPopup> present(PirkMenuRows rows, QPointF anchor = {300, 500})
    {
        auto popup = std::make_unique<PirkPopup>(std::move(rows), true, false, nullptr, std::nullopt, anchor);
        QObject::connect(popup.get(), &PirkPopup::dismissed, [this] { ++dismissals; });
        popup->present();
        return popup;
    }
    // Calls the panel's handler directly, which makes the result independent of window focus.
    // False means that the key was not claimed or that the panel has no handler.
    static bool key(PirkPopup& popup, int qtKey)
    {
        QKeyEvent event(QEvent::KeyPress, qtKey, Qt::NoModifier);
        return popup.panel()->onKey && popup.panel()->onKey(&event);
    }
    static MenuRowButton* row(PirkPopup& popup, int i) { return popup.menuView()->buttons()[i]; }
    // No real pointer moves, so no enter event is involved; the row's own select callback is
    // called with the row as its argument.
    void hover(PirkPopup& popup, int i)
    {
        MenuRowButton* button = row(popup, i);
        button->select(button); // what the pointer entering the row does
    }

    test::MenuFixture fixture;
    std::shared_ptr<platform::FakeGlobalInputMonitor> input = std::make_shared<platform::FakeGlobalInputMonitor>();
    platform::ScopedService<platform::GlobalInputMonitor> inputGuard{input};
    QStringList log;
    int dismissals = 0;

    PirkMenuRows subRows()
    {
        return {PirkMenuRow::command("x", [this] { log.append("x"); }), PirkMenuRow::command("y", {})};
    }
    // The tests rely on these positions: 0 is a plain command, 1 a submenu with two rows, 2 a
    // submenu whose provider returns nothing.
    PirkMenuRows rows()
    {
        return {PirkMenuRow::command("a", [this] { log.append("a"); }),
                PirkMenuRow::submenuRow("more", [this] { return subRows(); }),
                PirkMenuRow::submenuRow("empty", [] { return PirkMenuRows{}; })};
    }
};

} // namespace

TEST_F(PirkPopupTest, HoverOpensASubmenuAfterTheDelayAndOtherRowsCloseIt)
{
    auto popup = present(rows());
    hover(*popup, 1);
    // The two steps bracket the delay: still closed after 0.15 s, open after 0.17 s in all.
    // Changing the delay beyond these bounds means changing both steps.
    fixture.clock().advance(0.15);
    EXPECT_EQ(popup->submenuPopup(), nullptr);
    fixture.clock().advance(0.02);
    ASSERT_NE(popup->submenuPopup(), nullptr);
    EXPECT_EQ(popup->submenuSource(), row(*popup, 1));
    EXPECT_TRUE(row(*popup, 1)->holdsHighlight());
    EXPECT_TRUE(popup->submenuPopup()->panel()->isVisible());

    // Right of the parent, 3 points away, its top 8 points above the row's top.
    const QRect parent = popup->panel()->geometry();
    const QRect child = popup->submenuPopup()->panel()->geometry();
    // QRect::right() is the last column inside, hence the extra 1 before the gap of 3. A parent
    // 304 wide starting at 300 has right() 603, which puts the submenu at 607.
    EXPECT_EQ(child.left(), parent.right() + 1 + 3);
    EXPECT_EQ(child.top(), row(*popup, 1)->mapToGlobal(QPoint(0, 0)).y() - 8);
    EXPECT_EQ(popup->submenuPopup()->menuView()->style(), MenuStyle::modern);

    // The clock is not advanced here: selecting another row closes the submenu at once, without a
    // delay like the one for opening.
    hover(*popup, 0);
    EXPECT_EQ(popup->submenuPopup(), nullptr);
    EXPECT_FALSE(row(*popup, 1)->isHot());

    // Leaving the row before the delay opens nothing.
    hover(*popup, 1);
    // Stands for the pointer leaving the row. The 0.5 s that follow are well past the delay, so an
    // opening still pending would show up.
    row(*popup, 1)->setHot(false);
    fixture.clock().advance(0.5);
    EXPECT_EQ(popup->submenuPopup(), nullptr);
}

// The tap belongs to the click on the row and does not depend on whether the provider has rows to
// show.
TEST_F(PirkPopupTest, AnEmptySubmenuOpensNothingButStillTaps)
{
    auto popup = present(rows());
    row(*popup, 2)->click();
    EXPECT_EQ(popup->submenuPopup(), nullptr);
    EXPECT_FALSE(popup->isDismissed());
    EXPECT_EQ(fixture.sounds(), QList<MenuSound>{MenuSound::tap});
}

// Esc and Left act on the popup whose panel receives them, so the same key has a different effect
// in the child and in the root.
TEST_F(PirkPopupTest, EscInASubmenuGoesBackAndEscInTheRootCloses)
{
    auto popup = present(rows());
    popup->menuView()->highlight(row(*popup, 1));
    EXPECT_TRUE(key(*popup, Qt::Key_Right));
    PirkPopup* child = popup->submenuPopup();
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->menuView()->highlighted(), child->menuView()->buttons().first()); // keyboard moved in

    EXPECT_TRUE(key(*child, Qt::Key_Escape));
    EXPECT_EQ(popup->submenuPopup(), nullptr);
    // The child is read after its parent has let go of it, so closing a submenu must not destroy
    // it within the same call.
    EXPECT_TRUE(child->isDismissed());
    EXPECT_FALSE(popup->isDismissed());
    EXPECT_EQ(popup->menuView()->highlighted(), row(*popup, 1));
    EXPECT_TRUE(row(*popup, 1)->isHot());

    EXPECT_TRUE(key(*popup, Qt::Key_Left)); // Left in the root: consumed, nothing happens
    EXPECT_FALSE(popup->isDismissed());
    EXPECT_TRUE(key(*popup, Qt::Key_Escape));
    EXPECT_TRUE(popup->isDismissed());
    EXPECT_EQ(dismissals, 1);
    EXPECT_EQ(fixture.reliefs(), QList<double>{2.0}); // only the root schedules relief
    // A second dismiss() has to be harmless: dismissals stays at 1 because the signal is not sent
    // again.
    popup->dismiss();
    EXPECT_EQ(dismissals, 1);
}

// The flag is computed inside the action, so it records the state at that very moment and not
// after the click has finished. The action captures popup by reference because the rows exist
// before the popup does.
TEST_F(PirkPopupTest, ChoosingInASubmenuClosesTheWholeChainBeforeTheActionRuns)
{
    std::unique_ptr<PirkPopup> popup;
    bool chainClosedFirst = false;
    PirkMenuRows checking{PirkMenuRow::command(
        "check", [&] { chainClosedFirst = popup->isDismissed() && popup->submenuPopup() == nullptr; })};
    popup = present({PirkMenuRow::submenuRow("more", [checking] { return checking; })});
    popup->openSubmenu(row(*popup, 0), true);
    ASSERT_NE(popup->submenuPopup(), nullptr);
    // Whatever opening the submenu may have sounded is dropped, so the tap counted below comes
    // from the choice alone.
    fixture.clearSounds();
    popup->submenuPopup()->menuView()->buttons().first()->click();
    EXPECT_TRUE(chainClosedFirst);
    EXPECT_EQ(dismissals, 1);
    EXPECT_EQ(fixture.sounds(), QList<MenuSound>{MenuSound::tap});
}

// The fake press carries a button but no position, so the pointer is moved first. Events are
// processed after each press, so that a reaction which is queued has run before the check.
TEST_F(PirkPopupTest, ClicksOutsideTheMenuCloseItAndClicksInsideDoNot)
{
    auto popup = present(rows());
    EXPECT_EQ(input->observerCount(), 1);
    QCursor::setPos(popup->panel()->geometry().center());
    // A platform may refuse to move the pointer, so the inside case is checked only where it
    // really arrived.
    if (QCursor::pos() == popup->panel()->geometry().center()) {
        input->press(platform::GlobalInputMonitor::Button::left);
        QCoreApplication::processEvents();
        EXPECT_FALSE(popup->isDismissed());
    }
    QCursor::setPos(popup->panel()->geometry().bottomRight() + QPoint(40, 40));
    // Outside the menu the middle button is ignored, while the right one below closes it.
    input->press(platform::GlobalInputMonitor::Button::middle);
    QCoreApplication::processEvents();
    EXPECT_FALSE(popup->isDismissed());
    input->press(platform::GlobalInputMonitor::Button::right);
    QCoreApplication::processEvents();
    EXPECT_TRUE(popup->isDismissed());
    EXPECT_EQ(input->observerCount(), 0); // the observation ends with the menu
}

// At the lowest row height the content is 2 * 12 + 40 * 26 = 1064 points, and the panel gets the
// screen's height less 12. The test therefore needs a screen lower than 1076: at 768 the panel is
// 756 high and the remaining 308 points have to be scrolled.
TEST_F(PirkPopupTest, AMenuTallerThanTheScreenScrollsInsideIt)
{
    PirkMenuRows many;
    for (int i = 0; i < 40; ++i) {
        many.append(PirkMenuRow::command(QString::number(i), {}));
    }
    auto popup = present(many);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_TRUE(popup->scrolls());
    // The 12 points are a margin of 6 above and 6 below.
    EXPECT_EQ(popup->panel()->height(), screen.height() - 12);
    EXPECT_EQ(popup->panel()->geometry().top(), screen.top() + 6);
    // Its rows were lowered as far as they go (32 to 26 points) before it had to scroll.
    EXPECT_EQ(popup->menuView()->height(), 2 * 12 + 40 * 26);
    // The scroll bar lies over the rows' right edge: the rows keep the menu's full width.
    auto* area = qobject_cast<QAbstractScrollArea*>(popup->menuView()->parentWidget()->parentWidget());
    // Two steps up from the view, because a scroll area's content is a child of its viewport and
    // the viewport a child of the area.
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->viewport()->width(), popup->menuView()->width());
    ASSERT_NE(popup->scrollBar(), nullptr);
    EXPECT_TRUE(popup->scrollBar()->isVisible());
    EXPECT_EQ(popup->scrollBar()->geometry().right(), popup->panel()->width() - 1);

    // Moving the highlight to the last row scrolls it into view.
    key(*popup, Qt::Key_Up);
    // Up with nothing highlighted goes to the last row, index 39. The position is taken relative
    // to the panel, so it already includes the scrolling.
    const QPoint lastRow = row(*popup, 39)->mapTo(popup->panel(), QPoint(0, 0));
    // Allows the row's lower edge to meet the panel's but not to pass it.
    EXPECT_LT(lastRow.y() + 26, popup->panel()->height() + 1);
    // Two bars are involved, the popup's overlay and the area's own. They must agree in both
    // directions, whichever of them is moved.
    auto* bar = qobject_cast<QScrollBar*>(popup->scrollBar());
    EXPECT_GT(bar->value(), 0); // the overlay bar follows the scrolling
    EXPECT_EQ(bar->value(), area->verticalScrollBar()->value());
    bar->setValue(0); // and dragging it scrolls
    EXPECT_EQ(area->verticalScrollBar()->value(), 0);
}

// The first row carries the submenu and the forty after it make the menu tall enough to scroll.
// Only the submenu closes; the menu that was scrolled stays open.
TEST_F(PirkPopupTest, ASubmenuClosesWhenItsMenuScrolls)
{
    PirkMenuRows many{PirkMenuRow::submenuRow("more", [] { return PirkMenuRows{PirkMenuRow::command("z", {})}; })};
    for (int i = 0; i < 40; ++i) {
        many.append(PirkMenuRow::command(QString::number(i), {}));
    }
    auto popup = present(many);
    // Asserted, because without scrolling there would be no bar for the rest of the test to move.
    ASSERT_TRUE(popup->scrolls());
    popup->openSubmenu(row(*popup, 0), false);
    ASSERT_NE(popup->submenuPopup(), nullptr);
    // The wheel (or the scroll bar) moves the rows: the submenu would stand beside nothing.
    qobject_cast<QScrollBar*>(popup->scrollBar())->setValue(200);
    EXPECT_EQ(popup->submenuPopup(), nullptr);
    EXPECT_FALSE(row(*popup, 0)->isHot());
    EXPECT_FALSE(popup->isDismissed());
}

TEST_F(PirkPopupTest, ControlsShowTheirHelpInTheWrappingTipInsteadOfAToolkitTooltip)
{
    const QString help = QString("Restores all shortcuts, shelf look and hover hints, save folders, sounds and "
                                 "haptics and watermark preferences; saved files are not deleted.");
    PirkMenuRow reset = PirkMenuRow::command("reset", {});
    reset.help = help;
    PirkMenuRow sound = PirkMenuRow::switchRow("sound", "Short sounds for captures", true, {});
    auto popup = present({reset, sound, PirkMenuRow::command("plain", {})}, {300, 700});
    // Sending the help event directly skips the toolkit's hover delay, so the answer can be
    // checked straight away.
    const auto ask = [](QWidget* control) {
        QHelpEvent event(QEvent::ToolTip, QPoint(4, 4), control->mapToGlobal(QPoint(4, 4)));
        QApplication::sendEvent(control, &event);
    };

    ask(row(*popup, 0));
    MenuTip* tip = popup->tip();
    ASSERT_TRUE(tip->isShown());
    EXPECT_FALSE(QToolTip::isVisible());
    EXPECT_EQ(tip->text(), help);
    // Wrapped within its width, every line shown; below the row, inside the screen.
    HUDLabel* label = tip->label();
    EXPECT_LE(label->width(), MenuTip::kMaximumWidth);
    EXPECT_FALSE(label->isSingleLine());
    // At least three lines of 14 points, 42 in all, which this long text needs at the permitted
    // width.
    EXPECT_GE(label->height(), 3 * 14);
    const QRect rowOnScreen(row(*popup, 0)->mapToGlobal(QPoint(0, 0)), row(*popup, 0)->size());
    const QRect labelOnScreen(label->mapToGlobal(QPoint(0, 0)), label->size());
    // QRect::bottom() is the last line inside the row, so a label starting right beneath it
    // already passes.
    EXPECT_GT(labelOnScreen.top(), rowOnScreen.bottom());
    EXPECT_TRUE(QGuiApplication::primaryScreen()->geometry().contains(labelOnScreen));
    EXPECT_TRUE(tip->panel()->testAttribute(Qt::WA_ShowWithoutActivating));

    // Leaving the control takes the tip away; a switch shows its own help.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(row(*popup, 0), &leave);
    EXPECT_FALSE(tip->isShown());
    QWidget* toggle = popup->menuView()->switchOf(row(*popup, 1));
    ask(toggle);
    EXPECT_EQ(tip->text(), "Short sounds for captures");
    // Without this the switch's tip would still be up, and the next check could not tell it from
    // one shown for the plain row.
    QApplication::sendEvent(toggle, &leave);
    // A control without help shows nothing.
    ask(row(*popup, 2));
    EXPECT_FALSE(tip->isShown());
    EXPECT_FALSE(QToolTip::isVisible());

    ask(row(*popup, 0));
    popup->dismiss();
    // The menu goes while its tip is showing, with no leave event first, so dismiss() has to drop
    // the tip itself.
    EXPECT_EQ(popup->tip(), nullptr);
}

// Builds a chain of three popups through nested providers, each asked for its rows as its level
// opens.
TEST_F(PirkPopupTest, OwnsItsPanelsAtAnyDepth)
{
    PirkMenuRows deep{PirkMenuRow::submenuRow("one", [] {
        return PirkMenuRows{PirkMenuRow::submenuRow("two", [] { return PirkMenuRows{PirkMenuRow::command("z", {})}; })};
    })};
    auto popup = present(deep);
    popup->openSubmenu(row(*popup, 0), true);
    PirkPopup* child = popup->submenuPopup();
    child->openSubmenu(child->menuView()->buttons().first(), true);
    PirkPopup* grandchild = child->submenuPopup();
    ASSERT_NE(grandchild, nullptr);
    EXPECT_EQ(grandchild->root(), popup.get());
    EXPECT_TRUE(popup->ownsWindow(grandchild->panel()->windowHandle()));
    // Ownership looks down the chain only: the root owns the grandchild's window, but a child does
    // not own its parent's.
    EXPECT_FALSE(child->ownsWindow(popup->panel()->windowHandle()));
    // A panel without a native window has a null handle, and that must not count as one of the
    // menu's own.
    EXPECT_FALSE(popup->ownsWindow(nullptr));
    popup->dismiss();
    EXPECT_TRUE(grandchild->isDismissed() || popup->submenuPopup() == nullptr);
}

TEST_F(PirkPopupTest, APressInAnotherWindowOfTheProgramClosesTheMenuAndStillReachesIt)
{
    auto popup = present(rows());
    popup->openSubmenu(row(*popup, 1), true);
    // Delivered to the QWindow through the application, so application-wide event filters see the
    // press before the widget does. Both presses carry the same coordinates, so only the receiving
    // window tells them apart.
    auto press = [](QWindow* window) {
        QMouseEvent event(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(window, &event);
        QCoreApplication::processEvents();
    };
    press(popup->submenuPopup()->panel()->windowHandle()); // the menu's own panels keep it open
    EXPECT_FALSE(popup->isDismissed());

    struct Other : QWidget {
        int presses = 0;
        void mousePressEvent(QMouseEvent*) override { ++presses; }
    } other;
    other.setGeometry(10, 10, 50, 50);
    other.show();
    press(other.windowHandle());
    EXPECT_TRUE(popup->isDismissed());
    // Exactly one press: closing the menu must neither swallow the event nor lead to a second
    // delivery.
    EXPECT_EQ(other.presses, 1);
}

// Without a compositor the panel is shaped to every pixel the menu's rounded outline touches, and
// each of them is opaque (a clear one would show black), in every look; with one it is not shaped
// and keeps room for its shadow.
TEST_F(PirkPopupTest, WithoutACompositorThePanelIsShapedToTheMenuAndOpaqueWithin)
{
    // Covers the fixture's own fake for this test, and is kept at hand because its state is
    // switched halfway through.
    auto compositing = std::make_shared<platform::FakeCompositing>();
    compositing->setRunning(false);
    platform::ScopedService<platform::Compositing> compositingGuard{compositing};
    for (const bool light : {true, false}) {
        for (const bool modern : {false, true}) {
            SCOPED_TRACE(std::string(light ? "light" : "dark") + (modern ? " modern" : " classic"));
            // The popup is never presented; grab() renders the panel without showing it on the
            // screen.
            PirkPopup popup(rows(), light, false, nullptr, modern, QPointF(300, 500));
            EXPECT_TRUE(popup.shadowMargins().isNull());
            const QImage picture = popup.panel()->grab().toImage();
            const test::ShapeFaults faults = test::shapeFaults(picture, popup.panel()->mask());
            EXPECT_EQ(faults.clearInside, 0);
            EXPECT_EQ(faults.drawnOutside, 0);
            // The corner pixel lies outside the rounded outline, so it must stay fully
            // transparent.
            EXPECT_EQ(qAlpha(picture.pixel(0, 0)), 0); // the rounded corner is cut away
        }
    }
    // Switched before the next popup is constructed, since its margins and mask are read without
    // presenting it.
    compositing->setRunning(true);
    PirkPopup popup(rows(), true, false, nullptr, std::nullopt, QPointF(300, 500));
    EXPECT_FALSE(popup.shadowMargins().isNull());
    // QWidget::mask() returns an empty region when no mask is set, so empty here means unshaped,
    // not shaped to nothing.
    EXPECT_TRUE(popup.panel()->mask().isEmpty());
}
