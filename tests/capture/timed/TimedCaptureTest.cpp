// The timed capture's flow on fake time: staging, the countdown with its badge, haptics and island,
// Esc, capture-now, take-overs and display changes, and the capture delivered at zero.
#include "capture/CaptureController.h"
#include "capture/CaptureFlash.h"
#include "capture/timed/TimedCapture.h"
#include "foundation/ScreenLookup.h"
#include "platform/Compositing.h"
#include "platform/FakeClipboard.h"
#include "platform/FakeClock.h"
#include "platform/FakeGlobalInputMonitor.h"
#include "platform/KeyCodes.h"
#include "platform/FakeHaptics.h"
#include "platform/FakeScreenCapture.h"
#include "platform/FakeScreens.h"
#include "platform/FakeWindowWithdrawal.h"
#include "platform/Preferences.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include <gtest/gtest.h>

using namespace vq;
using namespace vq::capture;
namespace p = vq::platform;

namespace {

// Records what the flow asks of its host, so a test can read the alerts in order. Window 77 is in
// none of the shareable content the fixture sets, which is why a capture request is expected to
// exclude nothing.
struct Host : CaptureHost {
    int activations = 0;
    QList<QString> alerts;
    QSet<quint32> ownWindowNumbers() const override { return {77}; }
    void activatePreviousApplication() override { ++activations; }
    void showFailureAlert(const QString& message) override { alerts.append(message); }
};

// Keeps each open request whole, so a test can compare the caption and the picture after delivery.
// It reports no open editor, so nothing has to be closed before a capture starts.
struct Editor : CaptureEditorHost {
    QList<EditorOpenRequest> opened;
    bool hasOpenEditor() const override { return false; }
    void closeEditor() override {}
    void openEditor(const EditorOpenRequest& r) override { opened.append(r); }
};

// Takes captures in and remembers whether each landed quiet.
struct Shelf : CaptureShelf {
    QList<bool> quiet;
    bool isShelfEnabled() const override { return true; }
    bool isWindowVisible() const override { return false; }
    void suspend() override {}
    void endSuspension() override {}
    bool isPaused() const override { return false; }
    void unpause() override {}
    // The arrival callback is dropped without being called, so a test that needs an arrival
    // outcome must call it here first.
    void acceptCapture(const QImage&, const std::optional<QByteArray>&, bool q,
                       std::function<void(const shelf::CaptureArrivalOutcome&)>) override
    {
        quiet.append(q);
    }
    void quietForIsland() override {}
};

// Remembers the last set-up and countdown it was given and answers hasTimedSetup() and
// hasCountdown() from them, so the flow reads back its own state. An empty optional means the flow
// cleared that part of the island.
struct Island : TimedCaptureIsland {
    std::optional<TimedSetupInfo> setup;
    std::optional<TimedCountdownInfo> countdown;
    QList<int> shownSeconds; // each new seconds-left value
    QList<QString> toasts;
    void setTimedSetup(const std::optional<TimedSetupInfo>& s, bool) override { setup = s; }
    void setCountdown(const std::optional<TimedCountdownInfo>& c, bool) override
    {
        // The countdown is reported on every tick, but a value is noted once: 3, 3, 3, 2, 2 leaves
        // {3, 2}. The last condition notes the first value of a new countdown even when it equals
        // the final one of the run before, as with a one-second countdown after a run that ended
        // on 1.
        if (c && (shownSeconds.isEmpty() || shownSeconds.last() != c->secondsLeft || !countdown)) {
            shownSeconds.append(c->secondsLeft);
        }
        // Stored after the comparison above, which needs to know whether a countdown was showing
        // before this call.
        countdown = c;
    }
    bool hasTimedSetup() const override { return setup.has_value(); }
    bool hasCountdown() const override { return countdown.has_value(); }
    void dismissCapturedActions() override {}
    void showToast(const QString& text, const QString&, const p::ScreenRef&) override { toasts.append(text); }
};

// A flash that draws nothing. The fixture's panel factory has already noted the frame by the time
// it hands one of these out.
struct NullPanel : FlashPanel {
    void show() override {}
    void fadeOut(double) override {}
    void orderOut() override {}
};

// Each test starts its clock later than the last, so the program-wide haptic throttle never sees
// time run backwards.
double freshUptime()
{
    // Static, so it counts across all tests of one run: the first clock starts at 10,001,000 s and
    // the second at 10,002,000 s. This holds the order as long as a test advances its clock by
    // less than 1000 seconds.
    static int started = 0;
    return 1e7 + 1000.0 * ++started;
}

// Colours each pixel by its position, so a crop taken at a wrong offset compares unequal. Pixel
// (389, 243) has red 389 - 256 = 133 and green 243; the colours repeat after 256 pixels in either
// direction.
QImage pattern(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            image.setPixel(x, y, qRgb(x % 256, y % 256, 90));
        }
    }
    return image;
}

} // namespace

// Joins a real CaptureController and TimedCapture to fake services and recording hosts. A test
// opens staging or starts a countdown, moves time with advance(), and then reads the island,
// editor, flash and capture records. Time stands still between those calls, so a test decides
// exactly which ticks have run.
class TimedCaptureFlow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The screen and the capture content below share the id 11 and the size 1440 x 900, so the
        // display that staging picks is one the fake capture has a picture for. At scale 1 a point
        // is also a pixel of that picture.
        screens->setScreens({p::FakeScreens::display(11, {0, 0, 1440, 900}, 1.0)});
        screens->setMouseLocation({700, 400});
        p::ShareableContent content;
        content.displays = {p::CaptureDisplay{11, "A", QRect(0, 0, 1440, 900)}};
        capture->setContent(content);
        capture->setImage(11, pattern({1440, 900}));
        // The flash is observed through the frame it asks a panel for, so flashed holds one
        // rectangle per panel made.
        controller.flash().setPanelFactory([this](FlashPanel::Kind, const QRectF& frame, double, bool) {
            flashed.append(frame);
            return std::make_unique<NullPanel>();
        });
        // Off-main work runs at once on the test's own thread unless holdJobs is set. Then it
        // queues in order, which lets a test act while a picture is still being taken.
        controller.setOffMainRunner([this](std::function<void()> job) {
            if (holdJobs) {
                heldJobs.append(std::move(job));
            } else {
                job();
            }
        });
        // Reads the flag at the moment of the call, so a change to escapeDown counts from the
        // flow's next look at the key.
        timed.setEscapeCheck([this] { return escapeDown; });
    }

    // Moves fake time forward and then lets Qt deliver what was posted meanwhile. The step count
    // is rounded, not cut off: 0.29 * 100 falls just under 29 in binary and would otherwise lose a
    // step.
    void advance(double seconds)
    {
        // In 10-ms steps, so every 50-ms tick runs at its own time.
        for (int i = 0; i < int(std::lround(seconds * 100)); ++i) {
            clock->advance(0.01);
        }
        // Events are processed once, after the last step. A test that needs a posted result
        // handled halfway has to split its wait into two calls.
        QCoreApplication::processEvents();
    }

    // Sends the press straight to the staging view, so it is handled before key() returns and
    // needs no window focus. Staging must be open.
    void key(int code)
    {
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier);
        QCoreApplication::sendEvent(timed.stagingView(), &press);
    }

    // Staging opened and confirmed with the remembered seconds and mode.
    void startCountdown(int seconds, TimedCaptureMode mode)
    {
        // Saved before staging opens, because beginTimedCapture() takes its seconds and mode from
        // the preferences.
        saveTimedCaptureSeconds(seconds, *prefs);
        saveTimedCaptureMode(mode, *prefs);
        timed.beginTimedCapture();
        // A failed ASSERT returns from this helper alone; the calling test carries on with its
        // next line.
        ASSERT_TRUE(timed.isStaging());
        timed.confirmTimedStaging();
        ASSERT_TRUE(timed.countdownActive());
    }

    std::shared_ptr<p::FakeClock> clock = std::make_shared<p::FakeClock>(freshUptime());
    std::shared_ptr<p::FakeScreens> screens = std::make_shared<p::FakeScreens>();
    std::shared_ptr<p::FakeScreenCapture> capture = std::make_shared<p::FakeScreenCapture>();
    std::shared_ptr<p::FakeHaptics> haptics = std::make_shared<p::FakeHaptics>();
    std::shared_ptr<p::MemoryPreferences> prefs = std::make_shared<p::MemoryPreferences>();
    // Members are built in order and destroyed in reverse. The guards stand above controller and
    // timed, so the fakes are installed before either is constructed and stay installed until both
    // are gone.
    p::ScopedService<p::Clock> g1{clock};
    p::ScopedService<p::Screens> g2{screens};
    p::ScopedService<p::ScreenCapture> g3{capture};
    p::ScopedService<p::Haptics> g4{haptics};
    p::ScopedService<p::Preferences> g5{prefs};
    Host host;
    Editor editor;
    Island island;
    // Frames of the capture flashes, oldest first.
    QList<QRectF> flashed;
    bool escapeDown = false;
    bool holdJobs = false; // off-main jobs wait in heldJobs until the test runs them
    QList<std::function<void()>> heldJobs;
    // The editor is the one delivery target set here, so captures end up in editor.opened unless a
    // test replaces the targets.
    CaptureController controller{host, DeliveryTargets{nullptr, nullptr, nullptr, &editor}};
    TimedCapture timed{controller, host, island};
};

TEST_F(TimedCaptureFlow, StagingOpensOnceAndItsKeysConfirmOrCancel)
{
    timed.beginTimedCapture();
    ASSERT_TRUE(timed.isStaging());
    TimedStagingView* view = timed.stagingView();
    EXPECT_TRUE(controller.busy());
    // The default for 1440 x 900 with nothing saved: 46 percent is 662.4 x 414, rounded to 662 x
    // 414, which leaves 389 points at the sides and 243 above and below.
    EXPECT_EQ(view->selectionRect(), QRectF(389, 243, 662, 414));
    ASSERT_TRUE(island.setup);
    EXPECT_EQ(island.setup->seconds, 5);
    EXPECT_EQ(island.setup->mode, TimedCaptureMode::region);

    // The hot key again brings the same window forward; the rectangle is kept.
    key(Qt::Key_Left);
    timed.beginTimedCapture();
    EXPECT_EQ(timed.stagingView(), view);
    EXPECT_EQ(view->selectionRect(), QRectF(388, 243, 662, 414));
    // The arrow's one-point step from 389 to 388 is written to the preferences at once, before
    // staging is confirmed. The list begins with x.
    EXPECT_EQ(prefs->value("timedCaptureSelectionRect")->toList().first().toDouble(), 388.0);

    // The island switches mode and seconds; both are remembered.
    timed.setTimedStagingMode(TimedCaptureMode::full);
    timed.setTimedStagingSeconds(10);
    EXPECT_EQ(view->mode(), TimedCaptureMode::full);
    EXPECT_EQ(island.setup->seconds, 10);
    EXPECT_EQ(loadTimedCaptureMode(*prefs), TimedCaptureMode::full);
    EXPECT_EQ(loadTimedCaptureSeconds(*prefs), 10);

    // Esc in staging both frees the controller for the next capture and marks the operation
    // cancelled, and the island tells the user so.
    key(Qt::Key_Escape);
    EXPECT_FALSE(timed.isStaging());
    EXPECT_FALSE(controller.busy());
    EXPECT_TRUE(controller.cancelled());
    EXPECT_FALSE(island.setup);
    EXPECT_EQ(island.toasts, QList<QString>{"已取消定时截图"});

    // Return, keypad Enter and Space confirm.
    for (int confirm : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
        timed.beginTimedCapture();
        key(confirm);
        EXPECT_FALSE(timed.isStaging());
        EXPECT_TRUE(timed.countdownActive()) << confirm;
        // The argument false suppresses the toast, and the result true says there was a countdown
        // to stop. Stopping it also frees the controller, without which the next round could not
        // open staging.
        EXPECT_TRUE(timed.cancelCountdown(false));
    }
    EXPECT_EQ(island.toasts.size(), 1); // cancelled silently
}

// Runs each offered length from start to delivery, checking badge, island, haptics and picture on
// the way.
TEST_F(TimedCaptureFlow, CountdownShowsEverySecondAndTicksTheLastThree)
{
    // This fake holds back its answer until finish() is called, which makes the wait between zero
    // and the picture visible to the test.
    auto withdrawal = std::make_shared<p::FakeWindowWithdrawal>();
    p::ScopedService<p::WindowWithdrawal> guard{withdrawal};
    // Each case is the length, the seconds shown and the number of haptic ticks. The start itself
    // makes no tick, so a 3-second run ticks on reaching 2 and 1, while longer runs tick on
    // reaching 3, 2 and 1.
    const std::tuple<int, QList<int>, int> cases[] = {
        {3, {3, 2, 1}, 2}, {5, {5, 4, 3, 2, 1}, 3}, {10, {10, 9, 8, 7, 6, 5, 4, 3, 2, 1}, 3}};
    for (const auto& [seconds, shown, ticks] : cases) {
        // The recorders outlive a case, so they are emptied to count this run alone.
        island.shownSeconds.clear();
        haptics->clear();
        startCountdown(seconds, TimedCaptureMode::region);
        ASSERT_TRUE(timed.liveOverlay() && timed.liveOverlay()->badgeView());
        EXPECT_EQ(timed.liveOverlay()->badgeView()->text(), QStringLiteral("%1s").arg(seconds));
        advance(seconds - 0.5);
        // Seconds left are rounded up: with half a second to go the badge still says 1.
        EXPECT_EQ(timed.liveOverlay()->badgeView()->secondsLeft(), 1);
        // The value is as old as the last tick, so it may be off by one 50-ms tick plus 1 ms of
        // slack. For 5 seconds that is 0.1 give or take 0.0102.
        EXPECT_NEAR(island.countdown->fractionLeft, 0.5 / seconds, 0.051 / seconds);
        // Reaches 0.05 s past zero, one tick's length, so the ending tick has run even if it fell
        // just after zero.
        advance(0.55);
        EXPECT_FALSE(timed.countdownActive());
        EXPECT_FALSE(timed.liveOverlay());
        EXPECT_FALSE(island.countdown);
        EXPECT_EQ(island.shownSeconds, shown) << seconds;
        EXPECT_EQ(haptics->performed().size(), ticks) << seconds;
        // The picture waits for the server's word that the frame and the badge are gone.
        ASSERT_EQ(withdrawal->pendingCount(), 1) << seconds;
        withdrawal->finish();
        // Processes the events that carry the picture back to the controller.
        advance(0.01);
        EXPECT_FALSE(controller.busy());
    }
    ASSERT_EQ(editor.opened.size(), 3);
    EXPECT_EQ(editor.opened.last().statusText, QStringLiteral("定时框选截图 662 × 414"));
    // The picture is cut from the display's image at the staging rectangle, with no shade or frame
    // in it.
    EXPECT_EQ(editor.opened.last().image, pattern({1440, 900}).copy(389, 243, 662, 414));
    EXPECT_EQ(capture->requests().last().excluded, QList<quint32>{}); // 77 is not on screen
    // The region is centred, with 900 - 243 - 414 = 243 points on its far side too, so its y is
    // the same number counted from the top or from the bottom.
    EXPECT_EQ(flashed.last(), QRectF(389, 243, 662, 414)); // the region, y up
    EXPECT_EQ(controller.lastAnchor(), QRectF(389, 243, 662, 414));
}

// Full mode shares the countdown and the wait for the live frame but has its own label, caption
// and flash area.
TEST_F(TimedCaptureFlow, FullModeCapturesTheDisplayWithThePlainCaption)
{
    auto withdrawal = std::make_shared<p::FakeWindowWithdrawal>();
    p::ScopedService<p::WindowWithdrawal> guard{withdrawal};
    startCountdown(3, TimedCaptureMode::full);
    EXPECT_FALSE(timed.liveOverlay()->badgeView()); // no badge around a whole display
    EXPECT_EQ(island.countdown->label, QStringLiteral("截全屏"));
    // A little more than the three seconds, so the tick that ends the countdown has run.
    advance(3.2);
    // The picture waits for the server's word that the live frame is gone.
    withdrawal->finish();
    advance(0.01);
    ASSERT_EQ(editor.opened.size(), 1);
    EXPECT_EQ(editor.opened[0].statusText, QStringLiteral("全屏截图 1440 × 900"));
    EXPECT_EQ(flashed, QList<QRectF>{QRectF(0, 0, 1440, 900)});
}

// Starts the countdown directly from a request, the way in that skips staging.
TEST_F(TimedCaptureFlow, TheCountdownRunsItsRequestAndLandsItQuietOnTheShelf)
{
    auto withdrawal = std::make_shared<p::FakeWindowWithdrawal>();
    p::ScopedService<p::WindowWithdrawal> guard{withdrawal};
    p::ScopedService<p::Clipboard> clipboardGuard{std::make_shared<p::FakeClipboard>()};
    Shelf shelf;
    controller.setTargets(DeliveryTargets{&shelf, nullptr, nullptr, &editor});
    // The seconds and the kind are the request's, not the staging's remembered ones.
    saveTimedCaptureSeconds(10, *prefs);
    // Staging would have opened the operation; without it the caller has to do so before starting
    // the countdown.
    controller.beginOperation(false);
    timed.startTimedCountdown(foundation::CaptureRequest::timed(foundation::CaptureMode::full, 2),
                              QRectF(10, 10, 50, 50), screens->screens()[0]);
    EXPECT_EQ(island.countdown->totalSeconds, 2);
    EXPECT_EQ(island.countdown->label, QStringLiteral("截全屏"));
    advance(2.2);
    withdrawal->finish();
    advance(0.01);
    EXPECT_EQ(shelf.quiet, QList<bool>{true}) << "the island confirms a timed capture, not the shelf";
    // The rectangle passed with the request has no effect in full mode: the flash covers the whole
    // display, not the 50 x 50 region.
    EXPECT_EQ(flashed, QList<QRectF>{QRectF(0, 0, 1440, 900)});

    // A request without a delay still counts one second.
    controller.beginOperation(false);
    timed.startTimedCountdown(foundation::CaptureRequest::timed(foundation::CaptureMode::region, 0),
                              QRectF(10, 10, 50, 50), screens->screens()[0]);
    EXPECT_EQ(island.countdown->totalSeconds, 1);
    // The test ends here in mid-count, so the fixture also takes down a running countdown.
    EXPECT_TRUE(timed.countdownActive());
}

TEST_F(TimedCaptureFlow, FrameHeldOnTheScreenAtZeroEndsTheCaptureWithoutAPicture)
{
    auto withdrawal = std::make_shared<p::FakeWindowWithdrawal>();
    p::ScopedService<p::WindowWithdrawal> guard{withdrawal};
    startCountdown(3, TimedCaptureMode::full);
    advance(3.2);
    ASSERT_EQ(withdrawal->pendingCount(), 1);
    // The leading false reports that the windows did not go away. Taking the picture then would
    // put the live frame into it, so the flow gives up: no request is made, the operation ends and
    // the user gets an alert.
    withdrawal->finish({false, 1, 1, 2.0, {}});
    advance(0.01);
    EXPECT_TRUE(capture->requests().isEmpty());
    EXPECT_TRUE(editor.opened.isEmpty());
    EXPECT_FALSE(controller.busy());
    ASSERT_EQ(host.alerts.size(), 1);
    // Just the start of the message is compared, since the rest may carry details of the failure.
    EXPECT_TRUE(host.alerts[0].startsWith(QStringLiteral("截图失败：窗口管理器"))) << host.alerts[0].toStdString();
}

TEST_F(TimedCaptureFlow, CaptureNowTakesTheImageAtTheNextTickOnceTheFrameIsGone)
{
    auto withdrawal = std::make_shared<p::FakeWindowWithdrawal>();
    p::ScopedService<p::WindowWithdrawal> guard{withdrawal};
    startCountdown(10, TimedCaptureMode::region);
    advance(1.0);
    timed.captureNow();
    // The length of one tick, which is when captureNow() takes effect.
    advance(0.05);
    EXPECT_FALSE(timed.countdownActive());
    // The countdown is over but the frame may still be on the screen, so no picture is requested
    // until the withdrawal has finished.
    EXPECT_TRUE(capture->requests().isEmpty());
    ASSERT_EQ(withdrawal->pendingCount(), 1);
    EXPECT_FALSE(withdrawal->hidden().last().isEmpty()) << "the live frame's windows";
    withdrawal->finish();
    advance(0.01);
    EXPECT_EQ(capture->requests().size(), 1);
    EXPECT_EQ(editor.opened.size(), 1);
}

TEST_F(TimedCaptureFlow, EscapeCancelsOnlyWhenPressedAfterTheStart)
{
    escapeDown = true; // still held from confirming
    startCountdown(5, TimedCaptureMode::region);
    // Twenty ticks with Esc held: a key already down at the start must be seen released before it
    // can cancel.
    advance(1.0);
    EXPECT_TRUE(timed.countdownActive());
    escapeDown = false;
    // Two ticks see the key up, which arms it; the next two see it down and cancel.
    advance(0.1);
    escapeDown = true;
    advance(0.1);
    EXPECT_FALSE(timed.countdownActive());
    EXPECT_FALSE(controller.busy());
    EXPECT_FALSE(timed.liveOverlay());
    EXPECT_FALSE(island.countdown);
    EXPECT_EQ(island.toasts, QList<QString>{"已取消定时截图"});
    // Runs past the original five seconds to show that no timer of the cancelled countdown is left
    // to take a picture.
    advance(6.0);
    EXPECT_TRUE(capture->requests().isEmpty());
    EXPECT_TRUE(editor.opened.isEmpty());
}

// Covers the route through the global input monitor, which reports presses as they happen, where
// the test above relies on the polled check.
TEST_F(TimedCaptureFlow, EscapePressedInAnyApplicationCancelsWithoutBeingTaken)
{
    auto input = std::make_shared<p::FakeGlobalInputMonitor>();
    p::ScopedService<p::GlobalInputMonitor> guard{input};
    const quint32 escape = *p::keysymForKeyCode(p::kEscapeKeyCode);
    escapeDown = true; // held from confirming: its auto-repeat does not cancel
    startCountdown(5, TimedCaptureMode::region);
    EXPECT_EQ(input->keyObserverCount(), 1) << "Esc is listened to, not grabbed";
    input->pressKey(escape);
    EXPECT_TRUE(timed.countdownActive());
    escapeDown = false;
    // Gives the countdown two ticks with Esc up, so the next press is a new one and not the held
    // key repeating.
    advance(0.1);
    input->pressKey(*p::keysymForKeyCode(0)); // another key
    EXPECT_TRUE(timed.countdownActive());
    // No time passes before the checks below and escapeDown stays false, so it is the observed
    // press that cancels, not the poll.
    input->pressKey(escape);
    EXPECT_FALSE(timed.countdownActive());
    EXPECT_FALSE(controller.busy());
    EXPECT_EQ(island.toasts, QList<QString>{"已取消定时截图"});
    EXPECT_EQ(input->keyObserverCount(), 0) << "no longer listening once cancelled";
}

TEST_F(TimedCaptureFlow, ATakeOverStopsTheCountdownWithoutEndingTheNewOperation)
{
    startCountdown(3, TimedCaptureMode::region);
    advance(0.5);
    controller.beginOperation(true); // another flow takes over
    // Brings the total to 3.5 s, beyond the old countdown's end. Had it still been running, it
    // would have requested a picture or ended the new operation.
    advance(3.0);
    EXPECT_TRUE(controller.busy());
    EXPECT_TRUE(capture->requests().isEmpty());
    // The last report was made after half a second, when the 2.5 seconds left rounded up to 3.
    EXPECT_EQ(island.countdown->secondsLeft, 3); // left as it was: the new flow owns the island
}

TEST_F(TimedCaptureFlow, ADisplayChangeEndsTheCountdownOnlyWhenItsDisplayChanged)
{
    startCountdown(5, TimedCaptureMode::region);
    // Same id and geometry with a scale off by 0.004: so small a difference does not count as a
    // change.
    screens->setScreens({p::FakeScreens::display(11, {0, 0, 1440, 900}, 1.004)});
    timed.handleDisplayChange();
    EXPECT_TRUE(timed.countdownActive());
    // The id is still 11 but the size differs, so the region being counted down may no longer fit,
    // and the countdown ends.
    screens->setScreens({p::FakeScreens::display(11, {0, 0, 1280, 800}, 1.0)});
    timed.handleDisplayChange();
    EXPECT_FALSE(timed.countdownActive());
    EXPECT_FALSE(controller.busy());
    EXPECT_EQ(island.toasts, QList<QString>{"显示器配置已变化，已取消定时截图"});
}

TEST_F(TimedCaptureFlow, StagingFollowsItsDisplayOrEndsWhenItIsGone)
{
    timed.beginTimedCapture();
    // Unlike a running countdown, staging survives a new size and scale as long as the display's
    // id is still present; its view takes on the new values.
    screens->setScreens({p::FakeScreens::display(11, {0, 0, 1280, 800}, 2.0)});
    timed.handleDisplayChange();
    ASSERT_TRUE(timed.isStaging());
    EXPECT_EQ(timed.stagingView()->scale(), 2.0);
    EXPECT_EQ(timed.stagingView()->size(), QSize(1280, 800));
    // Id 11 has gone. Staging does not move over to display 12 but ends, with a toast of its own.
    screens->setScreens({p::FakeScreens::display(12, {0, 0, 1280, 800}, 1.0)});
    timed.handleDisplayChange();
    EXPECT_FALSE(timed.isStaging());
    EXPECT_FALSE(controller.busy());
    EXPECT_EQ(island.toasts, QList<QString>{"显示器已断开，已取消定时截图"});
}

TEST_F(TimedCaptureFlow, NothingStartsWhileAnotherCaptureOrARecordingRuns)
{
    controller.beginOperation(true);
    timed.beginTimedCapture();
    EXPECT_FALSE(timed.isStaging());
    // Ends the first operation, so that the refusal below can come from the recording check alone.
    controller.endCaptureOperation();
    timed.setRecordingCheck([] { return true; });
    timed.beginTimedCapture();
    EXPECT_FALSE(timed.isStaging());
}

// Follows the staging background from request to use. Without a compositor a translucent window
// cannot show the screen beneath it, so a picture is taken first and the window stays hidden until
// it arrives.
TEST_F(TimedCaptureFlow, WithoutACompositorStagingShowsOverAPictureTakenOffTheMainThread)
{
    auto compositing = std::make_shared<p::FakeCompositing>();
    p::ScopedService<p::Compositing> compositingGuard{compositing};
    QList<quint32> grabbed;
    timed.setStagingBackgroundSource([&grabbed](const p::ScreenRef& screen) {
        grabbed.append(foundation::screenDisplayID(screen));
        return pattern({1440, 900});
    });
    holdJobs = true;
    const auto runHeld = [this] {
        // The list is emptied before the jobs run, so a job that queues another neither disturbs
        // this loop nor loses the new one.
        for (auto& job : std::exchange(heldJobs, {})) {
            job();
        }
        // A finished job hands its picture back through the event queue, so nothing shows before
        // this call.
        QCoreApplication::processEvents();
    };

    // A compositor shows the live screen: no picture, the window shows at once.
    timed.beginTimedCapture();
    ASSERT_TRUE(timed.isStaging());
    EXPECT_TRUE(timed.stagingView()->isVisible());
    EXPECT_TRUE(heldJobs.isEmpty());
    EXPECT_TRUE(timed.stagingView()->background().isNull());
    timed.cancelTimedStaging(false);

    // Without one the picture is taken by the runner; the window and the island's set-up wait for it.
    compositing->setRunning(false);
    timed.beginTimedCapture();
    ASSERT_TRUE(timed.isStaging());
    EXPECT_FALSE(timed.stagingView()->isVisible());
    EXPECT_FALSE(island.setup);
    EXPECT_TRUE(grabbed.isEmpty());
    clock->runDue(); // the program's windows are off the screen (none was up)
    QCoreApplication::processEvents();
    // The job is queued once the due clock work and its events have run, not by
    // beginTimedCapture() itself.
    ASSERT_EQ(heldJobs.size(), 1);
    runHeld();
    EXPECT_EQ(grabbed, QList<quint32>{11});
    ASSERT_TRUE(timed.stagingView()->isVisible());
    EXPECT_TRUE(island.setup);
    EXPECT_EQ(timed.stagingView()->background(), pattern({1440, 900}));
    // With a picture as its background the window is opaque and has no use for translucency.
    EXPECT_FALSE(timed.stagingView()->testAttribute(Qt::WA_TranslucentBackground));
    timed.cancelTimedStaging(false);

    // A picture that arrives after its staging ended, or after the display changed and staging
    // began again, is dropped; the current one is used.
    timed.beginTimedCapture();
    timed.cancelTimedStaging(false);
    clock->runDue();
    QCoreApplication::processEvents();
    runHeld();
    EXPECT_FALSE(timed.isStaging());
    EXPECT_FALSE(controller.busy());

    timed.beginTimedCapture();
    TimedStagingView* first = timed.stagingView();
    clock->runDue();
    QCoreApplication::processEvents(); // the first picture is under way
    screens->setScreens({p::FakeScreens::display(11, {0, 0, 1280, 800}, 1.0)});
    timed.handleDisplayChange();
    // The display change replaced the view, so the picture under way belongs to a staging that no
    // longer exists.
    ASSERT_NE(timed.stagingView(), first);
    clock->runDue();
    QCoreApplication::processEvents();
    // Both pictures are now pending, the outdated one first, and are finished one at a time to
    // tell their effects apart.
    ASSERT_EQ(heldJobs.size(), 2);
    heldJobs.first()();
    QCoreApplication::processEvents();
    EXPECT_FALSE(timed.stagingView()->isVisible());
    heldJobs.last()();
    // The two jobs were called in place and are still in the list; clearing it keeps the next
    // runHeld() from running them again.
    heldJobs.clear();
    QCoreApplication::processEvents();
    EXPECT_TRUE(timed.stagingView()->isVisible());

    // Confirming before the picture arrives counts down as usual; the late picture shows nothing.
    timed.cancelTimedStaging(false);
    timed.beginTimedCapture();
    clock->runDue();
    QCoreApplication::processEvents();
    timed.confirmTimedStaging();
    EXPECT_TRUE(timed.countdownActive());
    // The job finishes after staging was confirmed. It must neither bring the staging window back
    // nor disturb the countdown.
    runHeld();
    EXPECT_FALSE(timed.isStaging());
    EXPECT_TRUE(timed.countdownActive());
}
