/*
 * Drives HUDButton with synthetic mouse, help and accessibility events and compares what it
 * reports and how its state changes. Most tests build a button, attach a Reports to its signals,
 * send events at chosen points and then check the list of strings. Time comes from the fixture's
 * fake clock, so long presses and double clicks depend on clock->advance and not on real waiting.
 * Starting values come from the fixture's preferences, which must be set before a button is built.
 * Two plain tests check the key name conversion and the appearance table without a fixture.
 */
#include "foundation/Localized.h"
#include "foundation/MaskColor.h"
#include "skin/Palette.h"
#include "skin/toolbar/HUDButton.h"
#include "skin/toolbar/KeyGlyphs.h"
#include "skin/toolbar/SliderValueMap.h"

#include "ToolbarTestSupport.h"

#include <QAccessible>
#include <QHelpEvent>
#include <QTest>
#include <QToolTip>
#include <QPointer>

using namespace vq;
using namespace vq::skin;
using namespace vq::test;

namespace {

// What a button reported, in order.
struct Reports {
    // All signals write to this one list, so a comparison checks their order across signals as
    // well as their number.
    QStringList events;

    // The lambdas keep a bare pointer to this object, and the connections last as long as the
    // button. After attaching, the Reports must not be copied or moved, and the button must not
    // signal once the Reports is gone.
    void attach(HUDButton& b)
    {
        QObject::connect(&b, &HUDButton::chosen, [this] { events << "click"; });
        QObject::connect(&b, &HUDButton::secondaryChosen, [this] { events << "secondary"; });
        QObject::connect(&b, &HUDButton::hoverChanged,
                         [this](HUDButton*, bool in) { events << (in ? "enter" : "leave"); });
        QObject::connect(&b, &HUDButton::stepped, [this](int step) { events << QString("step %1").arg(step); });
        QObject::connect(&b, &HUDButton::sliderChanged, [this](double v) { events << QString("value %1").arg(v); });
        QObject::connect(&b, &HUDButton::sliderDragChanged,
                         [this](bool dragging) { events << (dragging ? "drag" : "end"); });
    }
    // Separate from attach, so "long" shows up only in tests that ask for it.
    void attachLongPress(HUDButton& b)
    {
        QObject::connect(&b, &HUDButton::longPressed, [this] { events << "long"; });
    }
};

} // namespace

using HUDButtonTest = ToolbarTest;

TEST_F(HUDButtonTest, CreationFollowsTheIdentifier)
{
    HUDButton arrow("arrow");
    EXPECT_EQ(arrow.size(), QSize(40, 40));
    EXPECT_EQ(arrow.title(), foundation::localized("箭头"));
    EXPECT_EQ(arrow.accessibleName(), arrow.title());
    EXPECT_EQ(arrow.objectName(), "pirk-arrow");
    EXPECT_EQ(arrow.ink(), paletteAlertRed());
    EXPECT_EQ(arrow.maskColor(), QColor(0, 0, 0));
    EXPECT_EQ(arrow.sliderValue(), 1.0);

    // An identifier with no entry of its own still makes a button, with the identifier as title
    // and accessible name.
    HUDButton unknown("laser");
    EXPECT_EQ(unknown.title(), "laser");
    EXPECT_EQ(unknown.accessibleName(), "laser");

    HUDButton undo("undo");
    // The undo title passes through the key name conversion, while the accessible name is a
    // separate, shorter text without any keys.
    EXPECT_EQ(undo.title(), withLinuxKeyNames(foundation::localized("撤销 ⌘Z · 重做 ⌘⇧Z · 长按全部撤销")));
    EXPECT_TRUE(undo.title().contains("Ctrl+Shift+Z"));
    EXPECT_EQ(undo.accessibleName(), foundation::localized("撤销一步"));
    EXPECT_FALSE(undo.accessibleDescription().contains(QStringLiteral("⌘")));

    HUDButton mosaic("mosaic");
    EXPECT_EQ(mosaic.accessibleDescription(), foundation::localized("拖出矩形，遮住敏感内容；可选黑色或马赛克"));

    HUDButton mask("maskBlack");
    EXPECT_EQ(mask.size(), QSize(65, 32));
    EXPECT_EQ(mask.maskLabel(), foundation::MaskColor({0, 0, 0}).colorName());

    // Set before the buttons below are built, since the constructor reads the preference. The
    // stored 0.5 is beyond the slider's range and comes back as its upper end, 0.25.
    preferences->setValue("wmMargin", 0.5);
    preferences->setValue("vorQuell.stitchBgColor", QString("transparent"));
    EXPECT_EQ(HUDButton("wmMargin").sliderValue(), 0.25);
    EXPECT_EQ(HUDButton("stitchColor").ink().alpha(), 0);
    // Text that is not a colour falls back to white, whereas "transparent" is accepted and gives
    // alpha 0.
    preferences->setValue("vorQuell.stitchBgColor", QString("bad"));
    EXPECT_EQ(HUDButton("stitchColor").ink(), QColor(Qt::white));
}

TEST(KeyGlyphs, CommandAndShiftReadAsLinuxKeys)
{
    EXPECT_EQ(withLinuxKeyNames("撤销 ⌘Z · 重做 ⌘⇧Z"), "撤销 Ctrl+Z · 重做 Ctrl+Shift+Z");
    // Each glyph is replaced by the key name and a plus sign, and the rest is kept as it is,
    // including the space after the glyph.
    EXPECT_EQ(withLinuxKeyNames("⇧ click"), "Shift+ click");
    EXPECT_EQ(withLinuxKeyNames("Undo"), "Undo");
}

// Checks the pure function behind the drawing, with no widget involved. In each expected look the
// first number is the background alpha and the second the border alpha.
TEST(HUDButtonAppearanceTable, BackgroundAndBorderByState)
{
    struct Case {
        const char* identifier;
        HUDButtonState state;
        HUDButtonAppearance look;
    };
    // Fields not named keep their defaults, so every state but disabled is an enabled one. The
    // disabled state is also hot and active, to show that being disabled wins: arrow then gets 0
    // and not the 0.22 of an active button.
    const HUDButtonState idle{}, hot{.hot = true}, active{.active = true},
        activeDown{.active = true, .highlighted = true}, down{.highlighted = true},
        disabled{.enabled = false, .hot = true, .active = true}, dragging{.draggingSlider = true},
        hotDown{.hot = true, .highlighted = true};
    // Rows for one identifier show which state wins. For arrow, hover gives 0.157, a press over
    // hover 0.27, active 0.22 and a press on an active button 0.30. A dragged slider takes the
    // same 0.085 as a hovered one.
    const Case cases[] = {
        {"arrow", disabled, {0, 0, 0}},
        {"wmSize", disabled, {0, 0, 0}},
        {"wmSize", idle, {0.055, 0, 0}},
        {"wmSize", hot, {0.085, 0, 0}},
        {"stitchGap", dragging, {0.085, 0, 0}},
        {"noteSize", idle, {0.055, 0.11, 0.75}},
        {"noteSize", hot, {0.085, 0.11, 0.75}},
        {"maskBlack", active, {0.12, 0, 0}},
        {"maskMosaic", activeDown, {0.24, 0, 0}},
        {"maskBlack", idle, {0, 0, 0}},
        {"maskMosaic", hot, {0.10, 0, 0}},
        {"done", idle, {0.13, 0.22, 0.9}},
        {"done", hot, {0.22, 0.22, 0.9}},
        {"done", hotDown, {0.30, 0.36, 0.9}},
        {"arrow", active, {0.22, 0.28, 1.0}},
        {"arrow", activeDown, {0.30, 0.28, 1.0}},
        {"arrow", idle, {0, 0, 0}},
        {"arrow", hot, {0.157, 0, 0}},
        {"arrow", hotDown, {0.27, 0, 0}},
        {"copy", down, {0.27, 0, 0}},
    };
    for (const Case& c : cases) {
        // The numbers are compared exactly, so a changed alpha in the table has to be changed here
        // too.
        EXPECT_EQ(hudButtonAppearance(c.identifier, c.state), c.look) << c.identifier;
    }
    EXPECT_EQ(hudButtonCornerRadius("maskBlack"), 8);
    EXPECT_EQ(hudButtonCornerRadius("arrow"), 10);
}

TEST_F(HUDButtonTest, PlainClicksAndRightClicks)
{
    HUDButton copy("copy");
    Reports r;
    r.attach(copy);
    mousePress(copy, {20, 20});
    EXPECT_TRUE(copy.highlighted());
    EXPECT_EQ(copy.appearance().backgroundAlpha, 0.27);
    // x 60 is outside the button. Leaving it only puts out the highlight; the press goes on, so
    // coming back lights it again and a release inside still clicks.
    mouseMove(copy, {60, 20});
    EXPECT_FALSE(copy.highlighted());
    mouseMove(copy, {30, 20});
    EXPECT_TRUE(copy.highlighted());
    mouseRelease(copy, {30, 20});
    EXPECT_FALSE(copy.highlighted());
    mousePress(copy, {20, 20});
    mouseRelease(copy, {60, 20}); // released outside: nothing
    // A right press reports at once, without waiting for its release.
    mousePress(copy, {20, 20}, Qt::RightButton);
    EXPECT_EQ(r.events, QStringList({"click", "secondary"}));

    copy.setEnabled(false);
    mousePress(copy, {20, 20});
    mouseRelease(copy, {20, 20});
    EXPECT_EQ(r.events.size(), 2);
}

TEST_F(HUDButtonTest, LongPressOnFakeTime)
{
    HUDButton undo("undo");
    Reports r;
    r.attach(undo);
    r.attachLongPress(undo);

    // Held for 0.65 s: reported while the mouse is down, and the release does not click.
    mousePress(undo, {20, 20});
    // The two steps add up to 0.66 s, which puts the 0.65 s limit between them: nothing after the
    // first, "long" after the second.
    clock->advance(0.64);
    EXPECT_TRUE(r.events.isEmpty());
    clock->advance(0.02);
    EXPECT_EQ(r.events, QStringList({"long"}));
    // held stays true until the release, which is the one that must not click.
    EXPECT_TRUE(undo.held());
    mouseRelease(undo, {20, 20});
    EXPECT_EQ(r.events, QStringList({"long"}));
    EXPECT_FALSE(undo.held());

    // Moving 9 points stops the timer; a release inside still clicks.
    r.events.clear();
    mousePress(undo, {15, 20});
    mouseMove(undo, {24, 20});
    // From x 15 to 24 is 9 points, one more than the 8 a hold allows. The press itself lives on,
    // so the release still clicks.
    EXPECT_FALSE(undo.holdTimerRunning());
    clock->advance(1);
    mouseRelease(undo, {24, 20});
    EXPECT_EQ(r.events, QStringList({"click"}));

    // Moving 8 points keeps it.
    r.events.clear();
    mousePress(undo, {15, 20});
    mouseMove(undo, {23, 20});
    clock->advance(0.7);
    mouseRelease(undo, {23, 20});
    EXPECT_EQ(r.events, QStringList({"long"}));

    // Released outside before the time: nothing at all.
    r.events.clear();
    mousePress(undo, {15, 20});
    mouseMove(undo, {50, 20});
    mouseRelease(undo, {50, 20});
    // Time runs on after the release to show that the hold timer does not fire late.
    clock->advance(1);
    EXPECT_TRUE(r.events.isEmpty());

    // Disabled during a press: the press ends, nothing is reported.
    mousePress(undo, {15, 20});
    undo.setEnabled(false);
    EXPECT_FALSE(undo.highlighted());
    clock->advance(1);
    mouseRelease(undo, {15, 20});
    EXPECT_TRUE(r.events.isEmpty());
    // The fake clock has nothing left to run, so the presses that ended early removed their timers
    // and did not just ignore them.
    EXPECT_EQ(clock->pendingCount(), 0);

    // The accessibility action reports the long press only on an enabled button.
    EXPECT_FALSE(undo.performLongPress());
    undo.setEnabled(true);
    EXPECT_TRUE(undo.performLongPress());
    EXPECT_EQ(r.events, QStringList({"long"}));
}

TEST_F(HUDButtonTest, AButtonGoneBeforeItsLongPressFiresIsLeftAlone)
{
    auto* button = new HUDButton("undo");
    int longPresses = 0;
    QObject::connect(button, &HUDButton::longPressed, [&] { ++longPresses; });
    mousePress(*button, {20, 20});
    // Deleted in the middle of a press, with the hold timer running. A timer left on the clock
    // would call into a button that no longer exists, so the button has to cancel it as it goes.
    delete button;
    clock->advance(1);
    EXPECT_EQ(longPresses, 0);
    EXPECT_EQ(clock->pendingCount(), 0);
}

TEST_F(HUDButtonTest, StepperReportsOnlyAReleaseOnThePressedAllowedPart)
{
    struct Case {
        bool canDecrease, canIncrease;
        double pressX, releaseX;
        const char* expected; // "" for nothing
    };
    // The stepper is 104 wide: minus below x 30, plus above x 74.
    const Case cases[] = {
        {true, true, 10, 12, "step -1"}, {true, true, 90, 95, "step 1"}, {true, true, 50, 60, "step 0"},
        {false, true, 10, 12, ""},       {true, false, 90, 95, ""},      {false, false, 50, 52, "step 0"},
        {true, true, 10, 50, ""},        {true, true, 50, 120, ""},      {true, true, 90, 20, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pressX << " -> " << c.releaseX << " " << c.canDecrease << c.canIncrease);
        HUDButton stepper("noteSize");
        Reports r;
        r.attach(stepper);
        stepper.setStepperCanDecrease(c.canDecrease);
        stepper.setStepperCanIncrease(c.canIncrease);
        mousePress(stepper, {c.pressX, 20});
        mouseMove(stepper, {c.releaseX, 20});
        mouseRelease(stepper, {c.releaseX, 20});
        // An empty list joins to an empty string, so "" in the table means that nothing at all was
        // reported.
        EXPECT_EQ(r.events.join(","), QString(c.expected));
        // The pressed part is forgotten after every release, also when nothing was reported.
        EXPECT_FALSE(stepper.pressedStepperPart());
    }
}

TEST_F(HUDButtonTest, StepperHoverFollowsThePointer)
{
    HUDButton stepper("noteSize");
    Reports r;
    r.attach(stepper);
    mouseEnter(stepper, {10, 20});
    EXPECT_EQ(stepper.hoveredStepperPart(), StepperPart::minus);
    EXPECT_TRUE(stepper.hot());
    // With Qt::NoButton the move is a plain hover and not part of a press.
    mouseMove(stepper, {50, 20}, Qt::NoButton);
    EXPECT_EQ(stepper.hoveredStepperPart(), StepperPart::middle);
    mouseMove(stepper, {100, 20}, Qt::NoButton);
    EXPECT_EQ(stepper.hoveredStepperPart(), StepperPart::plus);
    // While pressed, a part that may not be used is not lit.
    stepper.setStepperCanIncrease(false);
    // Pressed on the middle, then moved to x 100, which is on the plus that was just forbidden.
    mousePress(stepper, {50, 20});
    mouseMove(stepper, {100, 20});
    EXPECT_FALSE(stepper.hoveredStepperPart());
    mouseRelease(stepper, {100, 20});
    mouseLeave(stepper);
    EXPECT_FALSE(stepper.hoveredStepperPart());
    EXPECT_FALSE(stepper.hot());
    // Moving from part to part changes hoveredStepperPart but is not reported; the owner hears
    // only the enter and the leave.
    EXPECT_EQ(r.events, QStringList({"enter", "leave"}));
}

TEST_F(HUDButtonTest, HoverIsReportedOncePerEnterAndLeave)
{
    HUDButton arrow("arrow");
    Reports r;
    r.attach(arrow);
    mouseEnter(arrow, {5, 5});
    // A second enter on a button that is already hot changes nothing, and neither does a second
    // leave.
    mouseEnter(arrow, {6, 6});
    EXPECT_EQ(arrow.appearance().backgroundAlpha, 0.157);
    mouseLeave(arrow);
    mouseLeave(arrow);
    EXPECT_EQ(r.events, QStringList({"enter", "leave"}));
    mouseEnter(arrow, {5, 5});
    arrow.resetHover(); // silently
    EXPECT_FALSE(arrow.hot());
    // Three events are enter, leave and enter; resetHover added no leave of its own.
    EXPECT_EQ(r.events.size(), 3);
}

TEST_F(HUDButtonTest, OnlyTheOwnerShowsTheTitleNoNativeTooltip)
{
    // The owner shows the title in its own delayed label (onHover); Qt's tooltip would show
    // beside it.
    QWidget surface;
    surface.resize(200, 100);
    auto* copy = new HUDButton("copy", &surface);
    copy->setTitle("已复制 · 再点一次保存");
    surface.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&surface));
    EXPECT_TRUE(copy->toolTip().isEmpty());
    // Sent by hand, so the test need not wait for Qt's tooltip delay. The surface is shown first,
    // so that a tooltip could really appear.
    QHelpEvent help(QEvent::ToolTip, QPoint(20, 20), copy->mapToGlobal(QPoint(20, 20)));
    QCoreApplication::sendEvent(copy, &help);
    EXPECT_FALSE(QToolTip::isVisible());
    EXPECT_EQ(copy->title(), "已复制 · 再点一次保存");
    EXPECT_EQ(copy->text(), copy->title());
}

// The x of a track position of a 164-point stitching slider (track from 34, 74 wide).
double gapX(double t)
{
    // A quarter of the track is x 52.5 and the middle is x 71. In this half 0.1 of the track is
    // worth 4 pixels of gap, so 0.3 stands for 12.
    return 34 + 74 * t;
}

// A move reports only when the rounded value changes, and a detent sounds when the knob enters it,
// not while it stays there.
TEST_F(HUDButtonTest, StitchGapDragReportsWholePixelsAndSnapsWithOneSoundPerDetent)
{
    HUDButton gap("stitchGap");
    ASSERT_EQ(gap.sliderValue(), 10);
    Reports r;
    r.attach(gap);

    mousePress(gap, {gapX(0.25), 20}); // on the 10 detent: snaps, value unchanged
    EXPECT_TRUE(gap.draggingSlider());
    EXPECT_EQ(adjustSounds(), 1);
    EXPECT_EQ(gap.lastSliderDetent(), 10);
    // Half a point is about 0.27 in value, so the knob at 10.27 is still held by the detent at 10.
    mouseMove(gap, {gapX(0.25) + 0.5, 20}); // still within the detent: no second sound
    EXPECT_EQ(adjustSounds(), 1);
    mouseMove(gap, {gapX(0.3), 20}); // 12
    mouseMove(gap, {gapX(0.3) + 0.2, 20}); // 12.1 rounds to 12: dropped
    mouseMove(gap, {gapX(0.5), 20}); // the 20 detent
    EXPECT_EQ(adjustSounds(), 2);
    // Leaving for 12 forgets the detent, which is why the return to 20 counts as a new arrival and
    // sounds again.
    mouseMove(gap, {gapX(0.3), 20});
    mouseMove(gap, {gapX(0.5), 20}); // back to 20: snaps and sounds again
    EXPECT_EQ(adjustSounds(), 3);
    // x 200 is beyond the track's end at 108 and beyond the button itself. The drag goes on and
    // the value stops at its maximum, 80.
    mouseMove(gap, {200, 20}); // past the end
    mouseRelease(gap, {200, 20});
    EXPECT_FALSE(gap.draggingSlider());
    // There is no "value 10": the press snapped to the value the slider already had, so it made a
    // sound but no report.
    EXPECT_EQ(r.events, QStringList({"drag", "value 12", "value 20", "value 12", "value 20", "value 80", "end"}));
    EXPECT_EQ(gap.sliderValue(), 80);
}

TEST_F(HUDButtonTest, DoubleClickResetsASlider)
{
    HUDButton margin("wmMargin");
    Reports r;
    // The first click moves the value away from 0.04; otherwise the reset below would prove
    // nothing. Reports is attached only afterwards, to keep this click out of the list.
    mousePress(margin, {80, 20});
    mouseRelease(margin, {80, 20});
    ASSERT_NE(margin.sliderValue(), 0.04);
    const int soundsBefore = adjustSounds();
    r.attach(margin);
    clock->advance(0.1);
    mousePress(margin, {80, 20});
    EXPECT_EQ(margin.sliderValue(), 0.04);
    EXPECT_EQ(adjustSounds(), soundsBefore + 1);
    // The reset does not start a drag, so the list holds an "end" without a "drag" before it.
    EXPECT_FALSE(margin.draggingSlider());
    mouseRelease(margin, {80, 20});
    EXPECT_EQ(r.events, QStringList({"value 0.04", "end"}));

    // Two presses farther apart in time are two drags.
    r.events.clear();
    // Two seconds separate this press from the last one as well, so it is not taken for the second
    // half of a double click.
    clock->advance(2);
    mousePress(margin, {80, 20});
    mouseRelease(margin, {80, 20});
    clock->advance(2);
    mousePress(margin, {80, 20});
    EXPECT_TRUE(margin.draggingSlider());
    EXPECT_EQ(r.events.first(), "drag");
}

TEST_F(HUDButtonTest, WatermarkSlidersReportEveryMoveAndDisablingEndsADrag)
{
    HUDButton size("wmSize");
    Reports r;
    r.attach(size);
    const QRectF track = sliderTrackRect("wmSize", size.size());
    mousePress(size, {track.left() + track.width() * 0.8, 20});
    mouseMove(size, {track.left() + track.width() * 0.8, 20}); // same value, reported again
    // Drag, the value from the press and the same value from the move. Unlike the stitching gap,
    // this slider does not drop repeated values.
    EXPECT_EQ(r.events.size(), 3);
    EXPECT_NEAR(size.sliderValue(), sliderValueAt("wmSize", 0.8), 1e-9);
    size.setEnabled(false);
    EXPECT_FALSE(size.draggingSlider());
    EXPECT_EQ(r.events.last(), "end");
    // The drag already ended when the button was disabled, so the late release must not report a
    // second end.
    mouseRelease(size, {10, 20});
    EXPECT_EQ(r.events.count("end"), 1);
}

TEST_F(HUDButtonTest, ValuesThatCannotBeShownAreIgnored)
{
    HUDButton margin("wmMargin");
    // NaN is dropped and the default 0.04 stays; an ordinary value is still accepted afterwards.
    margin.setSliderValue(std::nan(""));
    EXPECT_EQ(margin.sliderValue(), 0.04);
    margin.setSliderValue(0.1);
    EXPECT_EQ(margin.sliderValue(), 0.1);
}

TEST_F(HUDButtonTest, ScreenReadersCanPressAndUndoEverything)
{
    HUDButton undo("undo");
    Reports r;
    r.attach(undo);
    r.attachLongPress(undo);
    // Qt's accessibility cache owns the interface, so the test must not delete it.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&undo);
    ASSERT_TRUE(accessible);
    EXPECT_EQ(accessible->role(), QAccessible::Button);
    EXPECT_EQ(accessible->text(QAccessible::Name), foundation::localized("撤销一步"));
    QAccessibleActionInterface* actions = accessible->actionInterface();
    ASSERT_TRUE(actions);
    // The action's name is its translated text, and doAction takes that same string to choose the
    // action.
    const QString undoAll = foundation::localized("全部撤销（本次编辑）");
    EXPECT_EQ(actions->actionNames(), QStringList({QAccessibleActionInterface::pressAction(), undoAll}));
    actions->doAction(undoAll);
    actions->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(r.events, QStringList({"long", "click"}));
    undo.setEnabled(false);
    // On a disabled button the action does nothing, so the count stays at the two events from
    // before.
    actions->doAction(undoAll);
    EXPECT_EQ(r.events.size(), 2);

    HUDButton copy("copy");
    // Only undo offers the extra action; copy has the plain press alone.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&copy)->actionInterface()->actionNames(),
              QStringList({QAccessibleActionInterface::pressAction()}));
}
