// The controllers of other units inside the shell, on fakes: what the island's controls reach,
// the shelf's questions to the island, the colour format cycle, the update rows and the lazy
// clipboard copy at an editor's close and at quit.
#include "app/CaptureEntry.h"
#include "app/ColorSampling.h"
#include "app/IslandWiring.h"
#include "app/PirkApp.h"
#include "app/RecordingControls.h"
#include "app/ScrollingControls.h"
#include "app/SettingsActions.h"
#include "app/SettingsReset.h"
#include "app/ShellPeers.h"
#include "app/ShellTermination.h"
#include "app/ShelfWiring.h"
#include "app/StatusMenu.h"
#include "app/StatusMenuContent.h"
#include "app/InstanceRequests.h"
#include "app/UpdateWiring.h"
#include "app/ShellSettings.h"
#include "app/CaptureWiring.h"
#include "capture/CaptureController.h"
#include "capture/timed/TimedCapture.h"
#include "editor/window/Editor.h"
#include "foundation/Pasteboard.h"
#include "foundation/Localized.h"
#include "island/IslandController.h"
#include "skin/FloatingWindow.h"
#include "support/UpdateController.h"

#include "ShellFakes.h"
#include "ShellAccess.h"

#include <QCoreApplication>
#include <QThreadPool>

#include <gtest/gtest.h>

using namespace vq::recording;

namespace vq::app {
namespace {

using test::shell;

using island::ColorCopyFormat;
using island::SampleColor;

// Takes the place of a recording in the shell. A test sets the phase it reports, and the commands
// are merely noted in calls, in the order they arrive; none of them moves the phase, so a test can
// hold the shell in any phase for as long as it likes.
class FakeRecording final : public RecordingPort {
public:
    recording::RecordingPhase currentPhase = recording::RecordingPhase::ready;
    QStringList calls;
    recording::RecordingPhase phase() const override { return currentPhase; }
    void begin() override { calls.append(QStringLiteral("begin")); }
    void pause() override { calls.append(QStringLiteral("pause")); }
    void resume() override { calls.append(QStringLiteral("resume")); }
    void stop() override { calls.append(QStringLiteral("stop")); }
    void finishCancelled() override { calls.append(QStringLiteral("cancel")); }
};

// Each test builds its own PirkApp on the shell's fakes, emits the island's signals as its
// controls would, and reads the outcome from the fakes and from the island's state. The app is not
// a member, because some tests must set preferences or screen contents before the launch and some
// build several apps in turn.
class IslandWiringTest : public ::testing::Test, protected test::ShellFakes {
protected:
    // Valid only after launch(), which creates the island. The reference belongs to app's wiring
    // and must not be kept beyond app.
    island::IslandController& controllerOf(PirkApp& app) { return shell(app).peers().islandWiring()->controller(); }

    QString text() const
    {
        // A clipboard without text gives an empty string here, so tests that expect nothing to
        // have been copied read the clipboard itself, which tells the two apart.
        return QString::fromUtf8(clipboard->read(QStringLiteral("text/plain")).value_or(QByteArray()));
    }
};

TEST_F(IslandWiringTest, TheLaunchCreatesTheIslandWhichTakesTheShellsToastsAndLook)
{
    PirkApp app;
    EXPECT_FALSE(shell(app).peers().island());
    app.launch();
    ASSERT_TRUE(shell(app).peers().island());
    auto& island = controllerOf(app);
    // Any change that is announced would do; this one has a title put together from a localized
    // pattern and a localized label, so the expected text is built the same way.
    shell(app).settings().setRecordingQuality(RecordingQuality::fullHD1080p30);
    ASSERT_TRUE(island.toastState());
    EXPECT_EQ(
        island.toastState()->state.title,
        foundation::localized(QStringLiteral("录屏画质：{0}"),
                              {foundation::localized(recordingQualityLongLabelKey(RecordingQuality::fullHD1080p30))}));
    // The message must appear once: with an island present the shell's own toast panel is either
    // never made or not visible.
    EXPECT_FALSE(shell(app).peers().captureToast().panel() && shell(app).peers().captureToast().panel()->isVisible());
    EXPECT_FALSE(island.darkAppearance());
    shell(app).settings().toggleDarkTheme();
    EXPECT_TRUE(island.darkAppearance());
}

TEST_F(IslandWiringTest, TheBeckonIsOnlyOnWithoutARecording)
{
    PirkApp app;
    app.launch();
    auto& island = controllerOf(app);
    shell(app).shelfWiring().islandBeckon(true, nullptr);
    EXPECT_TRUE(island.beckonOn());
    // A drag towards the top while a recording exists turns the hint off instead of on.
    shell(app).peers().setRecording(std::make_shared<FakeRecording>());
    // The same call that turned the hint on must now turn it off, not just leave it alone. The
    // fake reports the phase ready, so a recording that has not begun counts too.
    shell(app).shelfWiring().islandBeckon(true, nullptr);
    EXPECT_FALSE(island.beckonOn());
}

TEST_F(IslandWiringTest, TheTopRevealYieldsToTheIsland)
{
    PirkApp app;
    EXPECT_FALSE(shell(app).shelfWiring().shouldSuppressTopReveal(QPointF(720, 890))); // no island yet
    app.launch();
    auto& island = controllerOf(app);
    const QPointF farAway(10, 10);
    EXPECT_FALSE(shell(app).shelfWiring().shouldSuppressTopReveal(farAway)); // hidden

    island.showToast(QStringLiteral("t"), QStringLiteral("checkmark"));
    // Lets the toast come in, since the answer depends on the panel being visible; the 3 s further
    // down let it leave again.
    clock->advance(0.5);
    ASSERT_TRUE(island.panelVisible());
    EXPECT_TRUE(
        shell(app).shelfWiring().shouldSuppressTopReveal(farAway)); // a toast covers the edge wherever the pointer is
    clock->advance(3);
    ASSERT_FALSE(island.panelVisible());
    EXPECT_FALSE(shell(app).shelfWiring().shouldSuppressTopReveal(farAway));

    // The inspector holds the reveal back only near it: its frame grown by 18 and 12 points.
    island.showInspectorColor(inspection::SampleColor::fromRGBA(10, 20, 30), std::nullopt);
    clock->advance(0.5);
    ASSERT_TRUE(island.panelVisible());
    ASSERT_TRUE(island.isShowingInspector());
    // Read after the panel has had half a second to come in, because the points below are worked
    // out from it. 17 and 19 points lie on either side of the 18 allowed sideways, 11 and 13 on
    // either side of the 12 allowed above and below.
    const QRectF f = island.panelFrame();
    const struct {
        QPointF at;
        bool suppressed;
    } cases[] = {
        {f.center(), true},
        {QPointF(f.left() - 17, f.center().y()), true},
        {QPointF(f.left() - 19, f.center().y()), false},
        {QPointF(f.right() + 17, f.center().y()), true},
        {QPointF(f.center().x(), f.top() - 11), true},
        {QPointF(f.center().x(), f.top() - 13), false},
        {QPointF(f.center().x(), f.bottom() + 13), false},
        {farAway, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shell(app).shelfWiring().shouldSuppressTopReveal(c.at), c.suppressed)
            << c.at.x() << "," << c.at.y() << " frame " << f.x() << "," << f.y() << " " << f.width() << "x"
            << f.height();
    }
}

TEST_F(IslandWiringTest, TheIslandsControlsReachTheApplication)
{
    PirkApp app;
    app.launch();
    auto& island = controllerOf(app);

    Q_EMIT island.countdownCaptureNowRequested(); // no countdown: nothing to do, nothing breaks

    // Pause and resume only from a settled phase; starting, pausing, resuming, saving: nothing.
    Q_EMIT island.recordingPauseToggled(); // no session: nothing to do, nothing breaks
    // The test keeps its own share of the recording, so that it can change the phase and read the
    // calls after the shell has been given it.
    auto recording = std::make_shared<FakeRecording>();
    shell(app).peers().setRecording(recording);
    using P = RecordingPhase;
    const struct {
        recording::RecordingPhase phase;
        QString call;
    } phases[] = {{P::ready, {}},
                  {P::starting, {}},
                  {P::recording, QStringLiteral("pause")},
                  {P::pausing, {}},
                  {P::paused, QStringLiteral("resume")},
                  {P::resuming, {}},
                  {P::saving, {}},
                  {P::finished, {}}};
    for (const auto& p : phases) {
        // Cleared for each row, so that a call from the row before cannot pass for one of this
        // row.
        recording->calls.clear();
        recording->currentPhase = p.phase;
        Q_EMIT island.recordingPauseToggled();
        // A row without a call expects an empty list, not a list holding one empty string.
        EXPECT_EQ(recording->calls, p.call.isEmpty() ? QStringList() : QStringList{p.call}) << int(p.phase);
    }
    recording->calls.clear();
    Q_EMIT island.recordingStartRequested();
    Q_EMIT island.recordingStopRequested();
    // The phase is still finished, from the table's last row: start and stop are passed on
    // whatever the phase, unlike the pause toggle.
    EXPECT_EQ(recording->calls, (QStringList{QStringLiteral("begin"), QStringLiteral("stop")}));

    // Scrolling capture: requests told to the capture, and the speed stored as its multiplier.
    QStringList told;
    ScrollingControls& scrolling = shell(app).scrolling();
    QObject::connect(&scrolling, &ScrollingControls::stopRequested, [&] { told.append(QStringLiteral("stop")); });
    // Nothing below asks for a cancel. It is listened for so that a stop or pause which arrived as
    // a cancel would show in told.
    QObject::connect(&scrolling, &ScrollingControls::cancelRequested, [&] { told.append(QStringLiteral("cancel")); });
    QObject::connect(&scrolling, &ScrollingControls::pauseToggleRequested,
                     [&] { told.append(QStringLiteral("pause")); });
    QObject::connect(&scrolling, &ScrollingControls::speedChanged,
                     [&](ScrollAutoSpeed speed) { told.append(QStringLiteral("speed %1").arg(int(speed))); });
    Q_EMIT island.scrollingStopRequested();
    Q_EMIT island.scrollingPauseToggled();
    EXPECT_EQ(told, (QStringList{QStringLiteral("stop"), QStringLiteral("pause")}));
    // normal comes last, after fourTimes, so that it is a real change and not merely the speed in
    // force already.
    const struct {
        island::ScrollAutoSpeed speed;
        double stored;
    } speeds[] = {{island::ScrollAutoSpeed::half, 0.5},
                  {island::ScrollAutoSpeed::twice, 2.0},
                  {island::ScrollAutoSpeed::fourTimes, 4.0},
                  {island::ScrollAutoSpeed::normal, 1.0}};
    for (const auto& s : speeds) {
        told.clear();
        Q_EMIT island.scrollSpeedChosen(s.speed);
        EXPECT_EQ(told, QStringList{QStringLiteral("speed %1").arg(int(s.speed))});
        // The speeds are compared as numbers, so what the island sends and what speed() returns
        // have to keep the same enumerator values.
        EXPECT_EQ(static_cast<int>(scrolling.speed()), static_cast<int>(s.speed));
        // The fallback of 0 matches no row, so a speed that was not stored fails here.
        EXPECT_EQ(preferences->doubleValue(ShellSettings::scrollAutoSpeed.key, 0), s.stored);
    }

    // The inspector's own controls act on the island.
    island.showInspectorColor(inspection::SampleColor::fromRGBA(1, 2, 3), std::nullopt);
    // A second colour is shown so that index 1 exists and choosing it is a real selection.
    island.showInspectorColor(inspection::SampleColor::fromRGBA(4, 5, 6), std::nullopt);
    Q_EMIT island.inspectorColorChosen(1);
    EXPECT_EQ(island.inspectorState()->state.selectedIndex, 1);
    Q_EMIT island.inspectorClearColorRequested();
    // Either outcome is accepted: the inspector goes away altogether, or it stays with no colours
    // in it.
    EXPECT_TRUE(!island.inspectorState() || island.inspectorState()->state.colors.isEmpty());
}

TEST_F(IslandWiringTest, TheIslandsTimedControlsDriveTheTimedCapture)
{
    // Declared before app, so that this capture service is in place when the app is built and is
    // taken back only after the app has gone.
    platform::ScopedService<platform::ScreenCapture> captureGuard{std::make_shared<platform::FakeScreenCapture>()};
    PirkApp app;
    app.launch();
    auto& island = controllerOf(app);
    capture::TimedCapture* timed = shell(app).captures().timedCapture();
    ASSERT_TRUE(timed);

    shell(app).captures().beginTimedCapture();
    ASSERT_TRUE(timed->isStaging());
    capture::TimedStagingView* view = timed->stagingView();
    shell(app).requests().handleReopen(); // a later start brings staging forward; nothing is rebuilt
    // The same view object: what has been set up so far survives the later start.
    EXPECT_EQ(timed->stagingView(), view);
    ASSERT_TRUE(island.slots().timedSetup());
    EXPECT_EQ(island.slots().timedSetup()->state.seconds, 5);
    Q_EMIT island.timedModeChosen(true);
    Q_EMIT island.timedSecondsChosen(3);
    EXPECT_EQ(timed->stagingView()->mode(), capture::TimedCaptureMode::full);
    // The whole state is compared: 3 seconds, and mode index 1 for the full screen, which is what
    // the true above chose. The view's own mode has to agree with it, since both show the same
    // choice.
    EXPECT_EQ(island.slots().timedSetup()->state, (island::TimedSetupState{3, 1}));
    // The mode is also written to the preferences, as text.
    EXPECT_EQ(preferences->stringValue(QStringLiteral("timedCaptureMode")), QStringLiteral("full"));

    Q_EMIT island.timedStartRequested();
    EXPECT_FALSE(timed->isStaging());
    EXPECT_TRUE(timed->countdownActive());
    // The set-up gives up its slot as the countdown takes another, so the two are not on the
    // island together.
    EXPECT_FALSE(island.slots().timedSetup());
    ASSERT_TRUE(island.slots().countdown());
    EXPECT_EQ(island.slots().countdown()->state.remaining, 3);
    // The text follows the mode chosen during staging, here the full screen.
    EXPECT_EQ(island.slots().countdown()->state.actionText, QStringLiteral("截全屏"));

    Q_EMIT island.countdownCancelled();
    EXPECT_FALSE(timed->countdownActive());
    EXPECT_FALSE(island.slots().countdown());
    ASSERT_TRUE(island.toastState());
    EXPECT_EQ(island.toastState()->state.title, QStringLiteral("已取消定时截图"));

    // The island's cancel of the set-up ends staging the same way.
    shell(app).captures().beginTimedCapture();
    // Cancelled before any start, so there is staging to end but no countdown.
    Q_EMIT island.timedSetupCancelled();
    EXPECT_FALSE(timed->isStaging());
    EXPECT_FALSE(island.slots().timedSetup());

    // Capture now ends the countdown at its next tick, long before its seconds are up.
    shell(app).captures().beginTimedCapture();
    Q_EMIT island.timedStartRequested();
    ASSERT_TRUE(timed->countdownActive());
    Q_EMIT island.countdownCaptureNowRequested();
    // The ten steps come to 0.1 s, against a countdown counted in whole seconds, so it cannot have
    // run out by itself.
    for (int i = 0; i < 10; ++i) {
        clock->advance(0.01);
    }
    EXPECT_FALSE(timed->countdownActive());
    EXPECT_FALSE(island.slots().countdown());
}

// An open selection overlay: a later start brings it forward instead of opening the menu beneath
// it (where the next Esc would close the hidden menu), and a display change closes it with the
// island's word why.
// The launch leaves an empty shelf's reveal to the shelf: it drops down empty, and the island
// offers nothing in its place.
TEST_F(IslandWiringTest, AnEmptyShelfRevealsItselfInsteadOfTheIslandsOffer)
{
    PirkApp app;
    app.launch();
    ShelfPort* shelf = shell(app).peers().shelf();
    // The shelf has to exist for this to mean anything: it is empty, not absent.
    ASSERT_TRUE(shelf);
    shelf->reveal(4.0);
    EXPECT_TRUE(shelf->isRevealed());
    EXPECT_FALSE(controllerOf(app).slots().emptyShelf());
}

TEST_F(IslandWiringTest, AnOpenOverlayKeepsTheMenuAwayAndADisplayChangeSaysWhyItClosed)
{
    platform::ShareableContent content;
    // The display and the frozen picture are tied together by the id 1. The picture is as large as
    // the display, 1440 × 900.
    content.displays = {platform::CaptureDisplay{1, QStringLiteral("A"), QRect(0, 0, 1440, 900)}};
    capture->setContent(content);
    QImage frozen(1440, 900, QImage::Format_RGB32);
    frozen.fill(Qt::darkCyan);
    capture->setImage(1, frozen);
    PirkApp app;
    app.launch();
    // Closed beforehand, so that an open menu further down can only come from handleReopen().
    shell(app).menu().close();
    auto& island = controllerOf(app);
    CaptureWiring& capturing = *shell(app).captures().wiring();
    // Whether an overlay is open: it is brought forward.
    const auto overlayOpen = [&capturing] { return capturing.bringOverlaysForward(); };
    shell(app).captures().startCapture(foundation::CaptureRequest(foundation::CaptureMode::region));
    // The overlay comes up through work on the pool, queued events and timers, so each round
    // serves all three. The loop ends as soon as the overlay is open and gives up after 500
    // rounds, 10 s of the fake clock; the assertion after it reports that case.
    for (int i = 0; i < 500 && !overlayOpen(); ++i) {
        QThreadPool::globalInstance()->waitForDone(10);
        QCoreApplication::processEvents();
        clock->advance(0.02);
    }
    ASSERT_TRUE(overlayOpen());

    shell(app).requests().handleReopen();
    EXPECT_FALSE(shell(app).menu().isOpen()) << "the menu opened under the overlay";
    EXPECT_TRUE(overlayOpen());

    // The display keeps its id and only its size changes; that alone is enough to close the
    // overlay.
    screens->setScreens({platform::FakeScreens::display(1, QRectF(0, 0, 1280, 800))});
    EXPECT_FALSE(overlayOpen());
    // The capture flow itself must be free again, not just its window gone, or the next capture
    // could not start.
    EXPECT_FALSE(capturing.controller().busy());
    ASSERT_TRUE(island.toastState());
    EXPECT_EQ(island.toastState()->state.title, foundation::localized(QStringLiteral("显示器配置已变化，请重新框选")));
    EXPECT_EQ(island.toastState()->state.kind.symbolName, QStringLiteral("display"));
}

// A workspace switch or a display change ends what was made for the screen as it was, and the
// island on the screen under the pointer says why; a countdown goes on across a switch.
TEST_F(IslandWiringTest, WorkspaceSwitchesAndDisplayChangesEndWhatTheyInvalidateWithAToast)
{
    platform::ShareableContent content;
    content.displays = {platform::CaptureDisplay{1, QStringLiteral("A"), QRect(0, 0, 1440, 900)}};
    capture->setContent(content);
    QImage frozen(1440, 900, QImage::Format_RGB32);
    frozen.fill(Qt::darkCyan);
    capture->setImage(1, frozen);
    // What is under way and what happens to it are separate, so a row of the table can pair any
    // activity with either event.
    enum class Running { selection, picking, staging, countdown };
    enum class Event { spaceSwitch, displayChange };
    const struct Case {
        Running running;
        Event event;
        const char* toast; // null: none, and the activity goes on
        const char* symbol;
    } cases[] = {
        {Running::selection, Event::spaceSwitch, "已切换桌面空间，请重新框选", "macwindow.on.rectangle"},
        {Running::picking, Event::spaceSwitch, "已切换桌面空间，请重新取色", "eyedropper"},
        {Running::staging, Event::spaceSwitch, "已切换桌面空间，已取消定时截图", "timer"},
        {Running::countdown, Event::spaceSwitch, nullptr, nullptr},
        {Running::picking, Event::displayChange, "显示器配置已变化，请重新取色", "display"},
    };
    {
        // This app has its own block, so that it is gone before the loop builds the next one on
        // the same fakes.
        PirkApp app;
        app.launch();
        shell(app).menu().toggleMenu(false);
        clock->advance(0.05 * 13); // the offscreen tray has no place: the fallback place
        ASSERT_TRUE(shell(app).menu().isOpen());
        spaces->switchSpace();
        EXPECT_FALSE(shell(app).menu().isOpen()) << "the menu stayed after a switch";
    }
    // Kept outside the loop because the fake screens outlive each case's app. The first display
    // change sets 1440 − 40 = 1400, and a further one would set 1360, so no change repeats the
    // size in force.
    int width = 1440;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.running) << " on " << int(c.event));
        PirkApp app;
        app.launch();
        shell(app).menu().close();
        auto& island = controllerOf(app);
        CaptureWiring& capturing = *shell(app).captures().wiring();
        capture::TimedCapture& timed = *shell(app).captures().timedCapture();
        // Asks only about the activity this case started, and is used both to wait for it and to
        // see whether it ended. For a selection the question also brings the overlay forward.
        const auto running = [&] {
            switch (c.running) {
            case Running::selection:
                return capturing.bringOverlaysForward();
            case Running::picking:
                return capturing.isColorPicking();
            case Running::staging:
                return timed.isStaging();
            case Running::countdown:
                return timed.countdownActive();
            }
            return false;
        };
        switch (c.running) {
        case Running::selection:
            shell(app).captures().startCapture(foundation::CaptureRequest(foundation::CaptureMode::region));
            break;
        case Running::picking:
            shell(app).captures().beginColorPicking();
            break;
        case Running::staging:
            shell(app).captures().beginTimedCapture();
            break;
        case Running::countdown:
            shell(app).captures().beginTimedCapture();
            // A countdown can only be reached through staging, so this case takes one step more
            // than the one above.
            Q_EMIT island.timedStartRequested();
            break;
        }
        // The condition is tested before each round, so an activity that is running already takes
        // no turn here, and a countdown does not lose any of its seconds to the waiting.
        for (int i = 0; i < 500 && !running(); ++i) {
            QThreadPool::globalInstance()->waitForDone(10);
            QCoreApplication::processEvents();
            clock->advance(0.02);
        }
        // Without this, an activity that never began would pass the check below that it has ended.
        ASSERT_TRUE(running());
        const auto toastTitle = [&island] {
            // No toast gives a null string, so having none before and after compares equal.
            return island.toastState() ? island.toastState()->state.title : QString();
        };
        // Taken after the activity has started, since starting may itself show a toast; what is
        // compared is the effect of the event alone.
        const QString toastBefore = toastTitle();

        if (c.event == Event::spaceSwitch) {
            spaces->switchSpace();
        } else {
            width -= 40; // a new configuration each time
            screens->setScreens({platform::FakeScreens::display(1, QRectF(0, 0, width, 900))});
        }
        if (!c.toast) {
            EXPECT_TRUE(running());
            EXPECT_EQ(toastTitle(), toastBefore);
            // Nothing has ended the countdown in this case, so it is ended here, before the app it
            // belongs to goes.
            timed.cancelCountdown(false);
            continue;
        }
        EXPECT_FALSE(running());
        // Holds for every activity that was ended, not just the selection: the controller is free
        // for the next capture.
        EXPECT_FALSE(capturing.controller().busy());
        ASSERT_TRUE(island.toastState());
        EXPECT_EQ(island.toastState()->state.title, foundation::localized(QString::fromUtf8(c.toast)));
        EXPECT_EQ(island.toastState()->state.kind.symbolName, QString::fromUtf8(c.symbol));
    }
}

TEST_F(IslandWiringTest, AClickOnTheCopiedColourCyclesItsFormat)
{
    PirkApp app;
    app.launch();
    auto& island = controllerOf(app);
    Q_EMIT island.colorFormatCycled(); // nothing picked yet: nothing copied
    EXPECT_FALSE(clipboard->read(QStringLiteral("text/plain")));

    const SampleColor blue = SampleColor::fromRGBA(0x34, 0x78, 0xF6);
    shell(app).colors().setLast({blue, ColorCopyFormat::hex, nullptr});
    // The colour is set as hex, so the first click gives rgb, the second hsl, and the third comes
    // round to hex again.
    const struct {
        inspection::ColorCopyFormat format;
        QString text;
    } cycle[] = {{inspection::ColorCopyFormat::rgb, blue.rgbString()},
                 {inspection::ColorCopyFormat::hsl, blue.hslString()},
                 {inspection::ColorCopyFormat::hex, blue.hexString()}};
    for (const auto& step : cycle) {
        Q_EMIT island.colorFormatCycled();
        // The remembered format, the clipboard and the toast are checked together, because one
        // click has to move all three to the same value.
        EXPECT_EQ(shell(app).colors().last()->format, step.format);
        EXPECT_EQ(text(), step.text);
        ASSERT_TRUE(island.toastState());
        EXPECT_EQ(island.toastState()->state.title, step.text);
    }

    // A refused copy: the format still moves on, nothing claims it was copied, and the colour
    // copied before stays on the clipboard.
    clock->advance(5);
    // The toast of the last step must be gone first, or the check below that none appears could
    // not tell an old toast from a new one.
    ASSERT_FALSE(island.toastState());
    clipboard->refuseWrites(true);
    Q_EMIT island.colorFormatCycled();
    // rgb follows hex, as in the first row of the cycle, so the refused click counted as a step.
    EXPECT_EQ(shell(app).colors().last()->format, ColorCopyFormat::rgb);
    EXPECT_FALSE(island.toastState());
    EXPECT_EQ(text(), blue.hexString());
}

TEST_F(IslandWiringTest, AnInspectorTileCopiesItsValueAndShowsItWasCopied)
{
    using T = island::IslandInspectorCopyTarget;
    PirkApp app;
    app.launch();
    auto& island = controllerOf(app);
    Q_EMIT island.inspectorCopyRequested(T::colorHex); // no inspector: nothing copied
    EXPECT_FALSE(clipboard->read(QStringLiteral("text/plain")));

    // A measurement alone: the colour tiles have nothing to copy.
    island.showInspectorMeasurement(std::nullopt, nullptr, 30, 40, 50, 2);
    Q_EMIT island.inspectorCopyRequested(T::colorRGB);
    EXPECT_FALSE(clipboard->read(QStringLiteral("text/plain")));

    const inspection::SampleColor orange = inspection::SampleColor::fromRGBA(0xFF, 0x80, 0x00);
    // A first colour that must not be copied: with two in the list, a tile that ignored the
    // selection could be caught.
    island.showInspectorColor(inspection::SampleColor::fromRGBA(1, 2, 3), std::nullopt);
    island.showInspectorColor(orange, std::nullopt);
    // Index 0 is the colour shown last, orange; the older one has moved behind it.
    island.selectInspectorColor(0);
    // Orange's bytes FF, 80 and 00 give #FF8000. The measurement of 30 × 40 pixels at a scale of 2
    // gives 15 × 20 points, and 50 is its diagonal, the root of 900 + 1600. The last three rows
    // also show that the measurement stays in the inspector when colours are added to it.
    const struct {
        T target;
        QString text;
    } tiles[] = {
        {T::colorHex, QStringLiteral("#FF8000")},
        {T::colorRGB, orange.rgbString()},
        {T::colorHSL, orange.hslString()},
        {T::pixelSize, QStringLiteral("30 × 40 px")},
        {T::logicalSize, QStringLiteral("15 × 20 pt")},
        {T::diagonal, QStringLiteral("宽度: 30 px\n高度: 40 px\n距离: 50.0 px")},
    };
    for (const auto& tile : tiles) {
        Q_EMIT island.inspectorCopyRequested(tile.target);
        EXPECT_EQ(text(), tile.text) << int(tile.target);
        // A single marker moves from tile to tile: it names the one copied last.
        EXPECT_EQ(island.inspectorState()->state.copied, tile.target);
    }
    clock->advance(1.4); // the marker goes after 1.3 s
    EXPECT_FALSE(island.inspectorState()->state.copied);

    // At a scale of 1 there is no logical size; a refused write marks nothing.
    island.showInspectorMeasurement(std::nullopt, nullptr, 30, 40, 50, 1);
    Q_EMIT island.inspectorCopyRequested(T::logicalSize);
    // The clipboard still holds the text of the table's last row, the diagonal, so the logical
    // size wrote nothing.
    EXPECT_EQ(text(), tiles[5].text);
    clipboard->refuseWrites(true);
    // This tile does have a value at a scale of 1, so here it is the refusal alone that stops the
    // copy.
    Q_EMIT island.inspectorCopyRequested(T::pixelSize);
    EXPECT_EQ(text(), tiles[5].text);
    EXPECT_FALSE(island.inspectorState()->state.copied);
}

TEST_F(IslandWiringTest, ALazyCopyIsEncodedWhenAnEditorClosesAndAtQuit)
{
    PirkApp app;
    app.launch();
    QImage image(64, 48, QImage::Format_RGBA8888_Premultiplied);
    image.fill(Qt::red);
    editor::EditorOpenOptions options;
    options.image = image;
    editor::Editor* editor = shell(app).editors().open(options, {});
    ASSERT_TRUE(editor);
    // The copy leaves a provider that can encode the PNG later; nothing is encoded yet, as the
    // check on hasCachedPNG() below shows.
    foundation::copyImageToPasteboard(image);
    // The test holds this provider itself, so it can still be looked at after the next copy has
    // made another one current.
    const auto closed = foundation::currentLazyPNGProvider();
    ASSERT_TRUE(closed);
    EXPECT_FALSE(closed->hasCachedPNG());
    editor->prepareToClose();
    // The encoding that closing starts runs on the pool, so its result can be relied on only once
    // the pool is done.
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_TRUE(closed->hasCachedPNG());
    EXPECT_FALSE(closed->holdsImage()); // the clipboard keeps the small PNG, not the image

    foundation::copyImageToPasteboard(image);
    const auto last = foundation::currentLazyPNGProvider();
    // There is no wait after this one: the process may end as soon as quit() returns, so the PNG
    // has to be ready by then.
    app.termination().quit();
    EXPECT_TRUE(last->hasCachedPNG()); // ready for the clipboard manager's read
    // Encoded once: the work is not done a second time on the way out.
    EXPECT_EQ(last->encodeCount(), 1);
}

// Update check ----------------------------------------------------------------------------------

class UpdateWiringTest : public IslandWiringTest {
protected:
    // Sets a feed on the local machine, so a check that does start reaches no outside server. Call
    // it before building the app, as the tests here do.
    void useFeed()
    {
        platform::writeSetting(*preferences, ShellSettings::updateFeedURL,
                               QStringLiteral("https://127.0.0.1:9/feed.json"));
    }
    // Stores a release under the controller's own key and in its own JSON form, as though an
    // earlier check had found it, so that the launch knows of it without a check. Call it before
    // launch().
    void cacheRelease()
    {
        support::UpdateRelease release{QStringLiteral("9.1"), 90000, QStringLiteral("1.0"),
                                       QUrl(QStringLiteral("https://127.0.0.1:9/download"))};
        preferences->setValue(support::UpdateController::kCachedReleaseKey, release.toJson());
    }
    // Finds the first row with the localized title, or gives null if there is none. The pointer
    // leads into rows, so a caller that uses the row must keep the list in a variable; a list made
    // within the call serves only to test for null.
    static const skin::PirkMenuRow* row(const skin::PirkMenuRows& rows, const char* title)
    {
        for (const skin::PirkMenuRow& r : rows) {
            if (r.title == foundation::localized(QString::fromUtf8(title))) {
                return &r;
            }
        }
        return nullptr;
    }
};

TEST_F(UpdateWiringTest, AKnownReleaseShowsOnTheStatusItemAndItsRowOpensTheAlert)
{
    useFeed();
    cacheRelease();
    PirkApp app;
    app.launch();
    ASSERT_TRUE(shell(app).updateWiring().updates());
    // The clock has not moved since the launch, so this comes from the stored release and not from
    // a fetch.
    EXPECT_EQ(shell(app).menu().statusAccessibleName(), foundation::localized(QStringLiteral("Vorquell 有新版")));
    QStringList alerts;
    // Takes the place of the real alert and records its text. The answer callback is left
    // uncalled, so the alert is neither accepted nor dismissed and nothing follows from it.
    shell(app).updateWiring().updates()->presentUpdateAlert = [&](const QString& text, const std::optional<QUrl>&,
                                                                  std::function<void(bool)>) { alerts.append(text); };
    const skin::PirkMenuRows rows = shell(app).menuContent().statusMenuRows();
    const skin::PirkMenuRow* update = row(rows, "有可用更新");
    ASSERT_TRUE(update);
    EXPECT_EQ(update->detail, QStringLiteral("v9.1"));
    update->action();
    EXPECT_EQ(alerts.size(), 1);
    // value(0) gives an empty string for an empty list, so a missing alert fails here without an
    // invalid access.
    EXPECT_TRUE(alerts.value(0).contains(QStringLiteral("9.1"))) << alerts.value(0).toStdString();
}

TEST_F(UpdateWiringTest, TheNotificationRowNeedsAFeed)
{
    {
        // The app without a feed is destroyed at the end of this block, before the feed is set and
        // the second app is launched.
        PirkApp app;
        app.launch();
        EXPECT_FALSE(row(shell(app).menuContent().settingsRows(), "开启系统更新通知…"));
        EXPECT_FALSE(row(shell(app).menuContent().statusMenuRows(), "有可用更新"));
    }
    useFeed();
    PirkApp app;
    app.launch();
    const skin::PirkMenuRows settings = shell(app).menuContent().settingsRows();
    const skin::PirkMenuRow* enable = row(settings, "开启系统更新通知…");
    ASSERT_TRUE(enable);
    // Permission has not been asked for yet, so the row's action has to lead to exactly one
    // request.
    notifications->status = platform::Notifications::Authorization::notDetermined;
    enable->action();
    EXPECT_EQ(notifications->authorizationRequests, 1);
}

TEST_F(UpdateWiringTest, TheAutomaticCheckSwitchAndTheResetReschedule)
{
    useFeed();
    PirkApp app;
    app.launch();
    // Off before the first check is due: no check comes, and the hourly timer is gone too.
    shell(app).settings().setAutomaticUpdateChecks(false);
    // The fallback is true, so this passes only if false was really stored.
    EXPECT_FALSE(preferences->boolValue(support::UpdateController::kAutomaticChecksKey, true));
    clock->advance(support::UpdateController::kTimerInterval + 10);
    EXPECT_FALSE(shell(app).updateWiring().updates()->checking());
    // The reset turns checks on again and the controller's timer follows.
    shell(app).reset().resetAllSettings(*preferences, false);
    EXPECT_TRUE(shell(app).updateWiring().updates()->automaticChecksEnabled());
    // No attempt is on record after the reset, so the one found after the clock moves must come
    // from the timer that the reset set going again.
    EXPECT_FALSE(preferences->contains(support::UpdateController::kLastAttemptKey));
    clock->advance(support::UpdateController::kTimerInterval + 1); // within the fetch's 8 s
    EXPECT_TRUE(preferences->contains(support::UpdateController::kLastAttemptKey));
    // One second past the interval the check has started but its fetch has not yet ended, so the
    // controller still reports it as running.
    EXPECT_TRUE(shell(app).updateWiring().updates()->checking());
}

} // namespace
} // namespace vq::app
