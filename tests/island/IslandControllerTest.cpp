/*
 * Drives an IslandController against fake services: a clock that moves only when a test advances
 * it, screens with a settable mouse position, an input monitor, a compositor, hot keys and a
 * pointer. Tests put states into the controller's slots or call its show methods, advance the
 * clock, and then read the resolved target, the panel's frame and the view. Many of them step to
 * just before and just after a delay, so the amounts of time advanced are part of what is checked.
 * The fake services must be in place before a controller is built.
 */
#include "island/IslandController.h"
#include "island/IslandView.h"
#include "platform/Compositing.h"
#include "platform/FakeClock.h"
#include "platform/FakeGlobalInputMonitor.h"
#include "platform/FakeHotKeys.h"
#include "platform/FakePointer.h"
#include "platform/FakeScreens.h"
#include "platform/Services.h"
#include "skin/FloatingWindow.h"

#include <QWindow>

#include <gtest/gtest.h>

using namespace vq;
using namespace vq::island;
using platform::ScopedService;

namespace {

// Members are built in the order they are declared, so each fake exists before the guard that
// installs it, and all of this happens before a test body creates its controller. A controller
// local to the test is destroyed before the guards are, so it never outlives the services
// installed for it.
struct ControllerFixture : ::testing::Test {
    std::shared_ptr<platform::FakeClock> clock = std::make_shared<platform::FakeClock>();
    std::shared_ptr<platform::FakeScreens> screens = std::make_shared<platform::FakeScreens>();
    std::shared_ptr<platform::FakeGlobalInputMonitor> input = std::make_shared<platform::FakeGlobalInputMonitor>();
    ScopedService<platform::Clock> clockGuard{clock};
    ScopedService<platform::Screens> screensGuard{screens};
    std::shared_ptr<platform::FakeCompositing> compositing = std::make_shared<platform::FakeCompositing>();
    ScopedService<platform::GlobalInputMonitor> inputGuard{input};
    ScopedService<platform::Compositing> compositingGuard{compositing};

    ControllerFixture()
    {
        // Screen coordinates run upwards here: the visible frame ends at 875 of 900, which leaves
        // 25 points for the menu bar at the top.
        platform::ScreenInfo main = platform::FakeScreens::display(1, QRectF(0, 0, 1440, 900));
        main.visibleFrame = QRectF(0, 0, 1440, 875);
        screens->setScreens({main});
        screens->setMouseLocation(QPointF(100, 100)); // far from the island
    }
};

} // namespace

// Fills several slots at once and empties them from the top, so each check shows which state wins
// among those still present. The colour stays stored throughout and comes into view only when
// nothing more urgent is left.
TEST_F(ControllerFixture, ResolvesInOrderOfUrgency)
{
    IslandController c;
    c.setRecording(IslandSlot<RecordingState>{{}, nullptr});
    c.setCountdown(IslandSlot<CountdownState>{{3, 3, 1, "x"}, nullptr});
    c.showInspectorColor(inspection::SampleColor::fromRGBA(1, 2, 3), std::nullopt);
    ASSERT_TRUE(c.resolveTarget());
    EXPECT_TRUE(std::holds_alternative<RecordingState>(c.resolveTarget()->first));
    c.setRecording(std::nullopt);
    c.setCountdown(std::nullopt);
    // The colour is still held here, so the next two checks also place scrolling and the beckon
    // above the inspector.
    c.setScrolling(1, 10, QImage(), false, ScrollAutoSpeed::normal);
    c.setBeckon(true);
    EXPECT_TRUE(std::holds_alternative<ScrollingState>(c.resolveTarget()->first));
    c.clearScrolling();
    EXPECT_TRUE(std::holds_alternative<BeckonState>(c.resolveTarget()->first));
    c.setBeckon(false);
    // A colour picked while the shelf is expanded waits for the shelf to collapse.
    c.setShelfExpanded(true);
    // The inspector is the only content left, so an empty target means that the expanded shelf
    // holds it back.
    EXPECT_FALSE(c.resolveTarget());
    c.setShelfExpanded(false);
    EXPECT_TRUE(c.isShowingInspector());
}

// Measures the pulse by its effect on the view's wave time, so it catches both a pulse that is too
// slow for the sound bars and one that wastes frames on a lone dot.
TEST_F(ControllerFixture, TheRecordingPulsesAtTheRateItsMovingPartsNeed)
{
    IslandController c;
    // Frames drawn over one second: each frame moves the wave time on.
    const auto framesInASecond = [&] {
        // Steps through one second in 120 parts and counts the steps on which the wave time
        // changed. At most one frame is counted per step, so the step must stay finer than the
        // fastest pulse expected, about 30 a second.
        int frames = 0;
        double last = c.view()->animation().waveTime;
        for (int i = 0; i < 120; ++i) {
            clock->advance(1.0 / 120);
            frames += c.view()->animation().waveTime != last ? 1 : 0;
            last = c.view()->animation().waveTime;
        }
        return frames;
    };
    RecordingState silent;
    c.setRecording(IslandSlot<RecordingState>{silent, nullptr});
    c.refresh(false);
    ASSERT_TRUE(c.pulseRunning());
    const int dotOnly = framesInASecond();
    // A range and not one number, because the count depends on where the pulses fall among the
    // 1/120 s steps.
    EXPECT_GE(dotOnly, 13);
    EXPECT_LE(dotOnly, 16);

    RecordingState withSound = silent;
    withSound.microphone = true;
    c.setRecording(IslandSlot<RecordingState>{withSound, nullptr});
    c.refresh(false);
    const int withBars = framesInASecond();
    EXPECT_GE(withBars, 28);
    EXPECT_LE(withBars, 31);

    // The microphone stays on, so this shows that pausing stops the pulse whatever sound is being
    // recorded.
    withSound.paused = true;
    c.setRecording(IslandSlot<RecordingState>{withSound, nullptr});
    c.refresh(false);
    EXPECT_FALSE(c.pulseRunning());
    EXPECT_EQ(framesInASecond(), 0);

    // The set-up breathes its start glyph like the silent dot; a sound chip that is on shows bars.
    c.setRecording(std::nullopt);
    struct SetupCase {
        bool systemAudio, microphone;
        int fewest, most;
    };
    // Either sound alone is enough for the faster rate: the range goes from 13–16 frames to 28–31
    // when one of the two flags is set.
    for (const SetupCase& t :
         {SetupCase{false, false, 13, 16}, SetupCase{true, false, 28, 31}, SetupCase{false, true, 28, 31}}) {
        RecordingSetupState setup;
        setup.systemAudio = t.systemAudio;
        setup.microphone = t.microphone;
        c.setRecordingSetup(IslandSlot<RecordingSetupState>{setup, nullptr});
        c.refresh(false);
        ASSERT_TRUE(c.pulseRunning());
        const int frames = framesInASecond();
        EXPECT_GE(frames, t.fewest) << t.systemAudio << t.microphone;
        EXPECT_LE(frames, t.most) << t.systemAudio << t.microphone;
    }
}

// Checks the resting place of a toast on a screen without a notch, once its growth has had 0.3 s
// to finish.
TEST_F(ControllerFixture, FloatsBelowTheMenuBarAndGrowsFromAPill)
{
    IslandController c;
    c.showToast(QStringLiteral("t"), QStringLiteral("checkmark"));
    EXPECT_TRUE(c.panelVisible());
    EXPECT_TRUE(c.panelIgnoresMouse()); // a symbol toast lets clicks through
    clock->advance(0.3);
    const QRectF f = c.panelFrame();
    EXPECT_EQ(f.top() + f.height(), 875); // y-up: its top edge is the menu bar's bottom
    // 720 is the middle of the 1440-point screen; half a point is allowed for an odd width.
    EXPECT_NEAR(f.center().x(), 720, 0.5);
}

// A refresh that asks for where the island is already going (the pointer stirring over it) lets
// the move finish instead of leaving the island part-way.
TEST_F(ControllerFixture, ARefreshDuringAMoveToTheSamePlaceLetsItArrive)
{
    IslandController c;
    c.showCopiedColorToast(inspection::SampleColor::fromRGBA(1, 2, 3), inspection::ColorCopyFormat::hex);
    clock->advance(0.5);
    const QRectF shown = c.panelFrame();
    c.showCopiedColorToast(inspection::SampleColor::fromRGBA(1, 2, 3),
                           inspection::ColorCopyFormat::rgb); // a wider text
    clock->advance(0.05);
    const QRectF partWay = c.panelFrame();
    // Proves that the panel is on its way. Were it already settled or not yet moving, the
    // refreshes below would test nothing.
    ASSERT_NE(partWay, shown);
    c.refresh(true);
    // Two refreshes with an unchanged target: neither may stop the running move or take the
    // part-way frame as its end.
    c.refresh(true);
    clock->advance(0.5);
    const QRectF settled = c.panelFrame();
    EXPECT_NE(settled, partWay);
    // A refresh without animation puts the panel straight at its computed frame, which gives an
    // independent value to compare the animated end with.
    c.refresh(false);
    EXPECT_EQ(c.panelFrame(), settled); // where a fresh layout puts it
}

TEST_F(ControllerFixture, FollowsTheCompositor)
{
    // Set before the controller exists, so it has to read the compositor's state at the start. The
    // later switches are made with no refresh call, so the controller has to react to the change
    // itself.
    compositing->setRunning(false);
    IslandController c;
    c.showToast(QStringLiteral("t"), QStringLiteral("checkmark"));
    clock->advance(0.3);
    // Without a compositor the panel is cut to the body, so its clear corners cannot show black.
    EXPECT_FALSE(c.view()->translucent());
    // The body has rounded corners, so the top left of its bounding rectangle lies outside the
    // shape while its centre lies inside. The mask must agree on both points.
    const QRectF body = c.view()->bodyShape().boundingRect();
    EXPECT_TRUE(c.panel()->mask().contains(body.center().toPoint()));
    EXPECT_FALSE(c.panel()->mask().contains(body.topLeft().toPoint()));

    compositing->setRunning(true);
    EXPECT_TRUE(c.view()->translucent());
    // An empty mask is how Qt reports that a widget has none, so the whole panel is shown again.
    EXPECT_TRUE(c.panel()->mask().isEmpty());

    compositing->setRunning(false);
    EXPECT_FALSE(c.view()->translucent());
    EXPECT_FALSE(c.panel()->mask().isEmpty());
}

// The second toast arrives 0.05 s into a collapse of 0.16 s. When the time of that first collapse
// runs out, it must not hide or fade the panel that now belongs to the new toast, hence the checks
// on visibility, full opacity and the target frame.
TEST_F(ControllerFixture, ToastShortlyAfterAnAnimatedHideStillShows)
{
    IslandController c;
    c.showToast(QStringLiteral("one"), QStringLiteral("checkmark"));
    clock->advance(1.45); // dismissed: the collapse runs for 0.16
    clock->advance(0.05);
    EXPECT_TRUE(c.panelVisible());
    c.showToast(QStringLiteral("two"), QStringLiteral("checkmark"));
    clock->advance(0.3);
    EXPECT_TRUE(c.panelVisible());
    EXPECT_EQ(c.panelAlpha(), 1);
    EXPECT_EQ(c.panelFrame(), *c.lastTargetFrame());
    EXPECT_TRUE(std::holds_alternative<ToastState>(c.view()->state()));
}

// Each kind of toast has its own life span, tested 0.01 s to either side. For the symbol toast the
// state must still be there at 1.44 s and be gone at 1.46 s.
TEST_F(ControllerFixture, AutoDismissDelays)
{
    IslandController c;
    const struct {
        const char* name;
        std::function<void()> show;
        double delay;
    } cases[] = {
        {"symbol", [&] { c.showToast("t", "checkmark"); }, 1.45},
        {"silenced", [&] { c.showShelfPauseToast(true, "m"); }, 1.85},
        {"resumed", [&] { c.showShelfPauseToast(false, "m"); }, 1.35},
        {"copied colour",
         [&] { c.showCopiedColorToast(inspection::SampleColor::fromRGBA(1, 2, 3), inspection::ColorCopyFormat::rgb); },
         2.8},
    };
    for (const auto& k : cases) {
        k.show();
        clock->advance(k.delay - 0.01);
        EXPECT_TRUE(c.toastState()) << k.name;
        clock->advance(0.02);
        EXPECT_FALSE(c.toastState()) << k.name;
        // Lets the closing animation end, so that the next case starts from a hidden panel.
        clock->advance(1);
    }
}

// Unlike a symbol toast, this one takes the pointer, because resting on it keeps it open.
TEST_F(ControllerFixture, CopiedColorToastStaysUnderThePointer)
{
    IslandController c;
    c.showCopiedColorToast(inspection::SampleColor::fromRGBA(1, 2, 3), inspection::ColorCopyFormat::hex);
    EXPECT_FALSE(c.panelIgnoresMouse());
    EXPECT_EQ(c.toastState()->state.subtitle, QStringLiteral("HEX · 已复制"));
    c.pointerActivity(true);
    // Far beyond the 2.8 s this toast lasts without a pointer, so the dismissal must be on hold
    // and not merely longer.
    clock->advance(10);
    EXPECT_TRUE(c.toastState());
    c.pointerActivity(false);
    // Leaving starts a new, shorter delay of about 1.5 s: the toast is there at 1.49 s and gone at
    // 1.51 s. The time left from the first delay plays no part.
    clock->advance(1.49);
    EXPECT_TRUE(c.toastState());
    clock->advance(0.02);
    EXPECT_FALSE(c.toastState());
}

// A toast takes the place of the captured actions, and whoever listens for their dismissal must
// hear of it exactly once.
TEST_F(ControllerFixture, ToastRemovesCapturedActionsOnce)
{
    IslandController c;
    int dismissed = 0;
    QObject::connect(&c, &IslandController::capturedActionsDismissed, [&] { ++dismissed; });
    c.setCapturedActions(IslandSlot<CapturedActionsState>{{QUuid::createUuid(), nullptr, "已复制", true}, nullptr});
    c.refresh(true);
    c.showToast("t", "checkmark");
    EXPECT_EQ(dismissed, 1);
    EXPECT_TRUE(std::holds_alternative<ToastState>(c.resolveTarget()->first));
    // Longer than the 4.6 s after which captured actions dismiss themselves, so a timer left
    // running for them would show up as a second signal.
    clock->advance(5);
    EXPECT_EQ(dismissed, 1);
}

// Holds a measurement and a colour together, then takes them away one at a time. The copied marker
// belongs to one of the two, so clearing the other must leave it alone, and the panel goes only
// when both are cleared.
TEST_F(ControllerFixture, InspectorCopiedMarkerAndClearing)
{
    IslandController c;
    // 360.6 is the diagonal of the 300 by 200 size, from the square root of 130000.
    c.showInspectorMeasurement(IslandInspectorCopyTarget::pixelSize, nullptr, 300, 200, 360.6, 2);
    c.showInspectorColor(inspection::SampleColor::fromRGBA(1, 2, 3), std::nullopt);
    c.setInspectorCopied(IslandInspectorCopyTarget::pixelSize);
    c.clearInspectorColor(); // keeps a size marker
    EXPECT_EQ(c.inspectorState()->state.copied, IslandInspectorCopyTarget::pixelSize);
    // The marker expires by itself, while the measurement it marked stays in the inspector.
    clock->advance(1.31);
    EXPECT_FALSE(c.inspectorState()->state.copied);
    c.selectInspectorColor(7); // out of range on an empty list: nothing but the marker
    c.clearInspectorMeasurement();
    EXPECT_FALSE(c.inspectorState());
    clock->advance(1);
    EXPECT_FALSE(c.panelVisible());
}

// A tap opens the inspector without any hovering, so the usual collapse for an absent pointer must
// not apply. The pin ignores clicks inside the panel and ordinary keys.
TEST_F(ControllerFixture, TapPinEndsOnAnOutsideClickOnly)
{
    IslandController c;
    c.showInspectorColor(inspection::SampleColor::fromRGBA(1, 2, 3), std::nullopt);
    clock->advance(0.5);
    c.tapCompactBody();
    EXPECT_TRUE(c.hoverExpanded());
    EXPECT_TRUE(c.tapPinnedExpanded());
    clock->advance(2); // the pointer never entered: the pin holds
    EXPECT_TRUE(c.hoverExpanded());
    const QRectF f = *c.lastTargetFrame();
    // The fake press carries no position, so the mouse must be moved first: the controller tells
    // inside from outside by the location that Screens reports.
    screens->setMouseLocation(f.center());
    input->press(platform::GlobalInputMonitor::Button::left); // inside: stays
    EXPECT_TRUE(c.hoverExpanded());
    c.pinnedKeyPressed(Qt::Key_A);
    EXPECT_TRUE(c.hoverExpanded());
    screens->setMouseLocation(QPointF(100, 100));
    input->press(platform::GlobalInputMonitor::Button::left);
    EXPECT_FALSE(c.hoverExpanded());
    EXPECT_FALSE(c.tapPinnedExpanded());
}

// Expansion waits until the pointer has rested a moment, and collapse waits in case it comes back.
// The checks put the first delay between 0.17 and 0.19 s and the second between 0.2 and 0.3 s.
TEST_F(ControllerFixture, HoverExpandsAfterIntentAndCollapsesAfterGrace)
{
    IslandController c;
    // Answers that no mouse button is held, so the result does not depend on the real mouse of the
    // machine running the test.
    c.setMouseButtonsProbe([] { return false; });
    c.showInspectorColor(inspection::SampleColor::fromRGBA(1, 2, 3), std::nullopt);
    clock->advance(0.5);
    // Both the position and the activity call are needed to imitate a real pointer, here and when
    // it leaves: one sets where the mouse is, the other tells the controller that it entered or
    // left.
    screens->setMouseLocation(c.lastTargetFrame()->center());
    c.pointerActivity(true);
    clock->advance(0.17);
    EXPECT_FALSE(c.hoverExpanded());
    clock->advance(0.02);
    EXPECT_TRUE(c.hoverExpanded());
    EXPECT_TRUE(c.view()->hovered());
    clock->advance(0.3);
    screens->setMouseLocation(QPointF(100, 100));
    c.pointerActivity(false);
    clock->advance(0.2);
    EXPECT_TRUE(c.hoverExpanded());
    clock->advance(0.1);
    EXPECT_FALSE(c.hoverExpanded());
}

// Grabbing Esc takes the key from other programs, so it may last no longer than the pin. Each way
// of ending the pin gets a new controller and a new fake, so the count of released keys starts at
// zero.
TEST_F(ControllerFixture, TapPinGrabsEscOnlyWhilePinned)
{
    using Registration = platform::FakeHotKeys::Registration;
    for (const bool endByEsc : {true, false}) {
        auto grab = std::make_shared<platform::FakeHotKeys>();
        IslandController c;
        c.setEscapeGrabFactory([grab] { return grab; });
        c.showInspectorColor(inspection::SampleColor::fromRGBA(1, 2, 3), std::nullopt);
        clock->advance(0.5);
        // Showing the inspector is not enough to grab the key; only the tap below does.
        EXPECT_TRUE(grab->registrations().isEmpty());
        c.tapCompactBody();
        ASSERT_TRUE(c.escapeGrabbed());
        EXPECT_EQ(grab->registrations(), (QList<Registration>{{1, 53, 0}}));
        if (endByEsc) {
            grab->press(53, 0); // Esc while another program has the keyboard
        } else {
            screens->setMouseLocation(QPointF(100, 100));
            input->press(platform::GlobalInputMonitor::Button::left);
        }
        EXPECT_FALSE(c.tapPinnedExpanded()) << endByEsc;
        EXPECT_FALSE(c.escapeGrabbed()) << endByEsc;
        EXPECT_EQ(grab->unregisterCount(), 1) << endByEsc;
    }
    // Esc held by another program: the pin still works, and the program's own Esc ends it.
    auto taken = std::make_shared<platform::FakeHotKeys>();
    // Makes the fake refuse this key, so the grab fails while the pin itself must still succeed.
    taken->holdElsewhere(53, 0);
    IslandController c;
    c.setEscapeGrabFactory([taken] { return taken; });
    c.showInspectorColor(inspection::SampleColor::fromRGBA(1, 2, 3), std::nullopt);
    clock->advance(0.5);
    c.tapCompactBody();
    EXPECT_TRUE(c.tapPinnedExpanded());
    EXPECT_FALSE(c.escapeGrabbed());
    c.pinnedKeyPressed(Qt::Key_Escape);
    EXPECT_FALSE(c.tapPinnedExpanded());
}

// The island takes the pointer over all of what it draws, at every size it grows to: switching
// from a click-through toast to the timed set-up while the panel is still small must not leave
// the input region at the small size.
TEST_F(ControllerFixture, TakesThePointerWhereverItIsDrawn)
{
    // The fake keeps one input region per window. No entry means that the whole window takes the
    // pointer, and an empty region means that none of it does, so the checks below must tell the
    // two apart.
    auto pointer = std::make_shared<platform::FakePointer>();
    // Installed before the controller is built and removed after it is destroyed, like the
    // fixture's own guards.
    ScopedService<platform::Pointer> pointerGuard(pointer);
    IslandController c;
    c.showToast(QStringLiteral("已复制"), QStringLiteral("checkmark.circle"));
    clock->advance(0.3);
    // A widget has a window handle only after its native window exists, so the toast has to be
    // shown first.
    QWindow* window = c.panel()->windowHandle();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(pointer->inputRegions.contains(window));
    EXPECT_TRUE(pointer->inputRegions.value(window).isEmpty()) << "a toast lets every click through";

    c.setTimedSetup(IslandSlot<TimedSetupState>{{5, 0}, nullptr});
    c.refresh(true);
    clock->advance(0.05); // still growing
    EXPECT_FALSE(c.panelIgnoresMouse());
    EXPECT_FALSE(pointer->inputRegions.contains(window)) << "no region: the whole window, at any size";
    clock->advance(0.3);
    EXPECT_GT(c.panelFrame().width(), 300);
    EXPECT_FALSE(pointer->inputRegions.contains(window));

    c.setTimedSetup(std::nullopt);
    // Going back to a toast must bring the empty region back as well: the full input of the set-up
    // may not linger.
    c.showToast(QStringLiteral("t"), QStringLiteral("checkmark"));
    clock->advance(0.3);
    ASSERT_TRUE(pointer->inputRegions.contains(window));
    EXPECT_TRUE(pointer->inputRegions.value(window).isEmpty());
}

// A timed capture ends in the captured-actions panel, which replaces a toast and goes after 4.6 s
// unless the pointer rests on it.
TEST_F(ControllerFixture, TimedCaptureShowsCapturedActions)
{
    IslandController c;
    int dismissed = 0;
    QObject::connect(&c, &IslandController::capturedActionsDismissed, [&] { ++dismissed; });
    c.showToast(QStringLiteral("t"), QStringLiteral("checkmark"));
    const QUuid id = QUuid::createUuid();
    QImage thumbnail(96, 96, QImage::Format_RGB32);
    // A new QImage holds undefined pixels until it is filled.
    thumbnail.fill(Qt::red);
    c.showCapturedActions(id, thumbnail, QStringLiteral("已复制"), nullptr);
    EXPECT_FALSE(c.toastState());
    const auto target = c.resolveTarget();
    ASSERT_TRUE(target);
    const auto* shown = std::get_if<CapturedActionsState>(&target->first);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->captureID, id);
    EXPECT_EQ(shown->statusText, QStringLiteral("已复制"));
    ASSERT_TRUE(shown->thumbnail);
    EXPECT_EQ(shown->thumbnail->size(), QSize(96, 96));
    EXPECT_FALSE(c.panelIgnoresMouse());
    // With a delay of 4.6 s the panel is still there at 4.55 s and gone at 4.65 s.
    clock->advance(4.55);
    EXPECT_TRUE(c.slots().capturedActions());
    clock->advance(0.1);
    EXPECT_FALSE(c.slots().capturedActions());
    EXPECT_EQ(dismissed, 1);

    // Under the pointer it stays; leaving arms the shorter dismissal.
    c.showCapturedActions(id, thumbnail, QStringLiteral("已复制"), nullptr);
    c.pointerActivity(true);
    clock->advance(10);
    EXPECT_TRUE(c.slots().capturedActions());
    c.pointerActivity(false);
    clock->advance(1.85);
    EXPECT_FALSE(c.slots().capturedActions());
}

// The controls are announced where they stand once the panel arrives, even when the state
// changes while the panel is still on its way and its new size differs (a recording paused as it
// grows): a click at each announced point lands on that control.
TEST_F(ControllerFixture, AnnouncesEachControlWhereItSettles)
{
    IslandController c;
    RecordingState recording;
    recording.elapsedText = QStringLiteral("0:02");
    recording.shortcutText = QStringLiteral("Ctrl+Alt+R");
    c.setRecording(IslandSlot<RecordingState>{recording, nullptr});
    c.refresh(true);
    clock->advance(0.08); // part-way
    const double growing = c.panelFrame().width();

    RecordingState paused = recording;
    paused.paused = true;
    c.setRecording(IslandSlot<RecordingState>{paused, nullptr});
    c.refresh(true);
    // Read while the panel is still between two sizes, so the answer has to come from the target
    // frame and not from the current one.
    const auto announced = c.settledButtonCentres();
    clock->advance(0.5);
    ASSERT_NE(c.panelFrame().width(), growing) << "the case needs a size change on the way";

    const IslandView& view = *c.view();
    const IslandButtonLayout layout = view.model().buttonLayout(view.sizes());
    ASSERT_EQ(announced.size(), layout.size());
    // The announced centres are in desktop coordinates and the layout in the window's own, so the
    // settled window's origin is taken off before the hit test.
    const QPointF windowOrigin = c.panel()->geometry().topLeft();
    for (const auto& [id, centre] : announced) {
        const auto hit = buttonAt(layout, centre - windowOrigin);
        ASSERT_TRUE(hit) << "nothing at the announced place of control " << int(id.kind);
        EXPECT_EQ(int(hit->kind), int(id.kind));
    }
}

// A discard after five seconds of recording asks to be confirmed: the second press discards, and
// the question goes by itself after 4 s. Its pending reset goes with the island.
TEST_F(ControllerFixture, DiscardAfterFiveSecondsIsConfirmedFirst)
{
    // Held by pointer so that the test can destroy the controller early and then look at the
    // timers left on the clock.
    auto c = std::make_unique<IslandController>();
    int discards = 0;
    QObject::connect(c.get(), &IslandController::recordingDiscardRequested, [&] { ++discards; });
    const auto discard = IslandButtonID::plain(IslandButtonID::recordingDiscard);
    // The elapsed text is all that differs between the recordings, so the five-second rule has to
    // be read out of that text.
    const auto recordFor = [&](const QString& elapsed) {
        RecordingState rec;
        rec.elapsedText = elapsed;
        c->setRecording(IslandSlot<RecordingState>{rec, nullptr});
        c->refresh(false);
        // Activating a control that is not laid out would prove nothing, so the button's presence
        // is checked first.
        ASSERT_TRUE(c->view()->model().buttonRect(discard, c->view()->sizes()));
    };

    recordFor(QStringLiteral("00:04"));
    c->view()->activate(discard);
    EXPECT_EQ(discards, 1);

    recordFor(QStringLiteral("00:08"));
    c->view()->activate(discard);
    EXPECT_TRUE(c->view()->confirmingDiscard());
    EXPECT_EQ(discards, 1);
    c->view()->activate(discard);
    EXPECT_FALSE(c->view()->confirmingDiscard());
    EXPECT_EQ(discards, 2);

    // Asks a third time and leaves the question unanswered until its 4 s are over.
    c->view()->activate(discard);
    clock->advance(4.01);
    EXPECT_FALSE(c->view()->confirmingDiscard());
    c->view()->activate(discard); // asks again
    // Still two: once the question has lapsed, a press counts as a first one again and discards
    // nothing.
    EXPECT_EQ(discards, 2);

    c.reset();
    EXPECT_EQ(clock->pendingCount(), 0);
    // Runs past the 4 s of the question just asked, so a callback left behind would fire on a
    // destroyed controller here.
    clock->advance(5);
}
