// The program's side of recording on fakes: set-up, the island's states, the end, the rescue.
#include "app/DesktopObserver.h"
#include "app/IslandWiring.h"
#include "app/PirkApp.h"
#include "app/RecordingControls.h"
#include "app/ShellPeers.h"
#include "app/StatusItem.h"
#include "app/StatusMenu.h"
#include "app/CaptureEntry.h"
#include "foundation/SaveFolders.h"
#include "recording/RecordingQuality.h"
#include "island/IslandController.h"
#include "platform/FakeHotKeys.h"
#include "platform/FakeMounts.h"
#include "platform/KeyCodes.h"
#include "platform/FakePointer.h"
#include "recording/RegionRecorder.h"
#include "recording/capture/FakeCaptureBackend.h"
#include "support/TempHome.h"

#include "ShellFakes.h"
#include "ShellAccess.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

using namespace vq::recording;

namespace vq::app {
namespace {

using test::shell;

// Runs the recording side of a launched PirkApp on fake services, so set-up, begin, pause, stop
// and rescue can be followed without real capture. The fixture puts the fakes in place before a
// test creates its app, and the inherited fakes supply the screens, preferences and clock. Each
// test acts through shell(app).recording() and reads the outcome back from the session's phase,
// the island, the tray icon or the fake backend. Some effects are expected as soon as a call
// returns; the slower ones are awaited by pumping Qt events.
class RecordingControlsTest : public ::testing::Test, protected test::ShellFakes {
protected:
    // Declared ahead of the fakes below, so it is destroyed after them.
    vq::test::TempHome tempHome;
    std::shared_ptr<platform::FakePointer> pointer = std::make_shared<platform::FakePointer>();
    // Each guard follows the fake it holds, because members are initialised in declaration order
    // and the guard needs a pointer that is already set.
    platform::ScopedService<platform::Pointer> pointerGuard{pointer};
    std::shared_ptr<recording::FakeCaptureBackend> backend = std::make_shared<recording::FakeCaptureBackend>();
    platform::ScopedService<platform::CaptureBackend> backendGuard{backend};
    std::shared_ptr<platform::FakeMounts> mounts = std::make_shared<platform::FakeMounts>();
    platform::ScopedService<platform::Mounts> mountsGuard{mounts};

    // The reference points into the app, so it must not outlive it. The wiring has to exist by
    // then: callers launch the app first.
    island::IslandController& islandOf(PirkApp& app) { return shell(app).peers().islandWiring()->controller(); }
    // Tests the condition before pumping any events, so one that already holds returns at once. It
    // is evaluated again on each turn and may therefore have side effects, such as advancing the
    // fake clock. After 20 seconds the result is false, which the callers turn into a failed
    // assertion.
    bool waitUntil(const std::function<bool()>& condition)
    {
        QElapsedTimer timer;
        timer.start();
        while (!condition()) {
            if (timer.elapsed() > 20000) {
                return false;
            }
            // No event loop is running in a test, so queued calls and timers are delivered only
            // here. The 20 is an upper limit in milliseconds for one turn.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }
};

TEST_F(RecordingControlsTest, FullScreenSetUpFeedsTheIslandAndEndsCleanly)
{
    PirkApp app;
    app.launch();
    pointer->moveTo({700, 450});
    shell(app).recording().toggleFullScreenRecording();
    RegionRecorder* session = shell(app).recording().session();
    // An assertion that ends the test, because the next lines dereference the pointer.
    ASSERT_TRUE(session);
    EXPECT_TRUE(session->fullScreen());
    EXPECT_TRUE(shell(app).recording().hasSession());
    const auto& setup = islandOf(app).slots().recordingSetup();
    ASSERT_TRUE(setup);
    EXPECT_TRUE(setup->state.fullScreen);
    // Compared with the session's own text rather than a literal, so the size of the fake display
    // is not fixed here. The next check rules out a match between two empty strings.
    EXPECT_EQ(setup->state.outputSizeText, session->outputSizeText());
    EXPECT_FALSE(setup->state.outputSizeText.isEmpty());
    EXPECT_EQ(setup->state.qualityText, QStringLiteral("4K 60"));
    EXPECT_EQ(setup->state.shortcutText, QStringLiteral("Ctrl+Alt+V"));

    shell(app).recording().cycleQuality();
    EXPECT_EQ(islandOf(app).slots().recordingSetup()->state.qualityText, QStringLiteral("2K 60"));
    // The choice must reach the preferences as well as the island: one step from 4K 60 shows 2K 60
    // and stores qhd2k60.
    EXPECT_EQ(recording::recordingQualitySetting(*preferences), recording::RecordingQuality::qhd2k60);

    // The set-up's cancel: the session goes, the island's set-up with it.
    shell(app).recording().cancelSetup();
    EXPECT_FALSE(shell(app).recording().hasSession());
    EXPECT_FALSE(islandOf(app).slots().recordingSetup());
    // A second entry sets up anew.
    shell(app).recording().toggleFullScreenRecording();
    EXPECT_TRUE(shell(app).recording().hasSession());
}

// The set-up's keys as the X server hands them out: each press goes to whichever connection holds
// a grab of that key, and fires the identifier that grab registered.
class GrabbingKeyboard {
public:
    // The caller owns the connection; only a weak reference stays here, so dropping the connection
    // ends its part in later presses.
    std::shared_ptr<platform::HotKeys> connect()
    {
        auto connection = std::make_shared<platform::FakeHotKeys>();
        m_connections.push_back(connection);
        return connection;
    }
    void press(quint16 keyCode, quint32 modifiers)
    {
        for (const auto& weak : m_connections) {
            // The locked pointer keeps the connection alive during its press, even if the handler
            // ends the session that owned it.
            if (const auto connection = weak.lock()) {
                connection->press(keyCode, modifiers);
            }
        }
    }

private:
    // Expired entries stay in the list and are skipped by press().
    std::vector<std::weak_ptr<platform::FakeHotKeys>> m_connections;
};

TEST_F(RecordingControlsTest, EachSetUpKeyDoesItsOwnThingInBothSetUps)
{
    constexpr quint16 returnKey = 36;
    constexpr quint16 keypadEnter = 76;
    struct Case {
        const char* name;
        quint16 key;
        quint32 modifiers;
        recording::RecordingPhase expected; // finished: the set-up was cancelled
    };
    // The last two cases add a modifier to a key that works alone, so a grab matching on the key
    // code only would fail them.
    const Case cases[] = {
        {"Esc cancels", platform::kEscapeKeyCode, 0, recording::RecordingPhase::finished},
        {"Return begins", returnKey, 0, recording::RecordingPhase::starting},
        {"the keypad's Enter begins", keypadEnter, 0, recording::RecordingPhase::starting},
        {"Ctrl+Return is not the set-up's", returnKey, platform::keymod::control, recording::RecordingPhase::ready},
        {"Shift+Esc is not the set-up's", platform::kEscapeKeyCode, platform::keymod::shift,
         recording::RecordingPhase::ready},
    };
    PirkApp app;
    app.launch();
    GrabbingKeyboard keyboard;
    // Set before the first set-up, so that each set-up takes its grabs from this keyboard. The
    // factory refers to a local, so it must not be called once the keyboard is gone.
    shell(app).recording().setKeyGrabConnections([&keyboard] { return keyboard.connect(); });
    for (const bool fullScreen : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (fullScreen ? " (full screen)" : " (area)"));
            // The backend serves all the cases, so streams are counted against this starting
            // value, not against zero.
            const std::size_t streamsBefore = backend->streams().size();
            if (fullScreen) {
                shell(app).recording().toggleFullScreenRecording();
            } else {
                shell(app).recording().startRecorder(screens->screens().front(), false, QRectF(100, 100, 400, 300));
            }
            ASSERT_EQ(shell(app).recording().phase(), RecordingPhase::ready);
            keyboard.press(c.key, c.modifiers);
            // A cancelled set-up may leave no session and so no phase; the fallback makes that
            // count as finished, which is what the Esc case expects.
            EXPECT_EQ(shell(app).recording().phase().value_or(RecordingPhase::finished), c.expected);
            if (c.expected == RecordingPhase::finished) {
                EXPECT_FALSE(islandOf(app).slots().recordingSetup());
            }
            // A second press of any set-up key after the begin changes nothing.
            keyboard.press(platform::kEscapeKeyCode, 0);
            if (c.expected == RecordingPhase::starting) {
                EXPECT_NE(shell(app).recording().phase(), RecordingPhase::finished) << "Esc after the begin";
            }
            // Whatever happened, the session goes before the next case: discarded, files and all.
            if (shell(app).recording().hasSession()) {
                shell(app).recording().discard();
                ASSERT_TRUE(waitUntil([&] { return !shell(app).recording().hasSession(); }));
            }
            // Cases that begin are left out, since a begin may open a stream.
            if (c.expected != recording::RecordingPhase::starting) {
                EXPECT_EQ(backend->streams().size(), streamsBefore) << "no recording was started";
            }
        }
    }
}

// A full-screen recording on the only display films everything on it: the island and the shelf
// keep off while it runs, and the tray icon carries it; all comes back when it ends.
TEST_F(RecordingControlsTest, AFullScreenRecordingKeepsTheProgramOffThePicture)
{
    PirkApp app;
    app.launch();
    shell(app).recording().toggleFullScreenRecording();
    island::IslandController& island = islandOf(app);
    EXPECT_FALSE(island.hiddenForRecording()) << "the set-up shows on the island";
    shell(app).recording().begin();
    // Checked without pumping events: the island has to be hidden by the time begin() returns,
    // before the first frame could show it.
    EXPECT_TRUE(island.hiddenForRecording());
    EXPECT_TRUE(shell(app).recording().offScreen().hideShelf);
    ASSERT_TRUE(waitUntil([&] { return shell(app).recording().phase() == RecordingPhase::recording; }));
    EXPECT_TRUE(island.hiddenForRecording());
    ASSERT_TRUE(shell(app).recording().trayStatus());
    // The clock is not advanced in this test, so the time reads 00:00 here and again when paused.
    EXPECT_EQ(*shell(app).recording().trayStatus(), QStringLiteral("录屏中 00:00"));
    StatusItem* tray = shell(app).menu().statusItem();
    ASSERT_TRUE(tray);
    EXPECT_EQ(tray->toolTip(), QStringLiteral("录屏中 00:00"));
    EXPECT_EQ(tray->recordingMark(), StatusRecordingMark::recording);
    shell(app).recording().togglePause();
    ASSERT_TRUE(waitUntil([&] { return shell(app).recording().phase() == RecordingPhase::paused; }));
    EXPECT_TRUE(island.hiddenForRecording());
    EXPECT_EQ(*shell(app).recording().trayStatus(), QStringLiteral("录屏已暂停 00:00"));
    EXPECT_EQ(tray->recordingMark(), StatusRecordingMark::paused);
    shell(app).recording().stop();
    ASSERT_TRUE(waitUntil([&] { return !shell(app).recording().hasSession(); }));
    EXPECT_FALSE(island.hiddenForRecording());
    EXPECT_FALSE(shell(app).recording().offScreen().hideShelf);
    EXPECT_FALSE(shell(app).recording().trayStatus());
    EXPECT_EQ(tray->recordingMark(), StatusRecordingMark::none);
    EXPECT_EQ(tray->toolTip(), shell(app).menu().statusToolTip());
    // Guards the comparison above, which would also pass if the menu's own text were still the
    // recording one.
    EXPECT_NE(tray->toolTip(), QStringLiteral("录屏中 00:00"));
}

// With a sound switch on, the system sound is held ready from the moment the area chooser opens
// (a Return soon after the area is chosen still has sound from the start); the session takes that
// hold over, and a chooser closed without an area lets it go.
TEST_F(RecordingControlsTest, TheSoundIsHeldReadyFromTheAreaChooserOn)
{
    preferences->setValue(recording::kRecordingSystemAudioKey, true);
    PirkApp app;
    app.launch();
    shell(app).recording().toggleRegionRecording();
    ASSERT_TRUE(shell(app).captures().isBusy()) << "the chooser is open";
    EXPECT_EQ(backend->soundHolds(), 1);
    shell(app).recording().startRecorder(screens->screens().front(), false, QRectF(100, 100, 400, 300));
    // A count of 2 would mean the session had added a hold of its own beside the chooser's.
    EXPECT_EQ(backend->soundHolds(), 1) << "the session took it over";
    // Gives a delayed release by the chooser time to come due; it must not take away the session's
    // hold.
    clock->advance(1.5);
    EXPECT_EQ(backend->soundHolds(), 1);
    shell(app).recording().cancelSetup();
    EXPECT_EQ(backend->soundHolds(), 0);

    shell(app).recording().toggleRegionRecording();
    EXPECT_EQ(backend->soundHolds(), 1);
    shell(app).captures().stop();
    // The condition moves the fake clock a quarter second each turn, so closing steps timed by
    // that clock can finish while events are pumped.
    ASSERT_TRUE(waitUntil([&] {
        clock->advance(0.25);
        return !shell(app).captures().isBusy();
    })) << "the chooser closes";
    clock->advance(1.5);
    EXPECT_EQ(backend->soundHolds(), 0);
}

// A recording hears of the displays only when they really changed, not on every notification.
TEST_F(RecordingControlsTest, OnlyARealDisplayChangeReachesTheRecording)
{
    PirkApp app;
    app.launch();
    shell(app).recording().toggleFullScreenRecording();
    RegionRecorder* session = shell(app).recording().session();
    ASSERT_TRUE(session);
    int refits = 0;
    QObject::connect(session, &RegionRecorder::geometryChanged, [&refits] { ++refits; });
    shell(app).desktop().handleDisplayChange(); // the same displays
    EXPECT_EQ(refits, 0);
    // Nothing calls the handler by hand this time: the fake's own notice has to reach the session,
    // and exactly once.
    screens->setScreens({platform::FakeScreens::display(1, QRectF(0, 0, 1280, 800))});
    EXPECT_EQ(refits, 1);
}

TEST_F(RecordingControlsTest, AnUnmountStopsOrCancelsOnlyTheSessionOnThatDisk)
{
    const QString disk = tempHome.file("media/me/Disk");
    // The folder lies below the mount point, so the rescue has to match a parent path, not just an
    // equal one.
    preferences->setValue(foundation::kRecordingSaveFolderKey, disk + "/Recordings");
    PirkApp app;
    app.launch();
    shell(app).recording().toggleFullScreenRecording();
    ASSERT_TRUE(shell(app).recording().hasSession());
    // A plain prefix test would wrongly match "Disk 2" with "Disk"; the match must end at a path
    // separator.
    shell(app).recording().rescueOnUnmount(disk + " 2"); // another disk whose name begins alike
    shell(app).recording().rescueOnUnmount(QStringLiteral("/media/other"));
    EXPECT_TRUE(shell(app).recording().hasSession());
    shell(app).recording().rescueOnUnmount(disk);
    EXPECT_FALSE(shell(app).recording().hasSession()) << "a set-up on the disk is cancelled";
    ASSERT_TRUE(islandOf(app).toastState());
    EXPECT_EQ(islandOf(app).toastState()->state.title, QStringLiteral("保存磁盘已拔出，已取消录屏"));

    // A running recording is stopped, so what was recorded is saved while that can be.
    preferences->setValue(foundation::kRecordingSaveFolderKey, tempHome.file("Recordings"));
    shell(app).recording().toggleFullScreenRecording();
    shell(app).recording().begin();
    ASSERT_TRUE(waitUntil([&] { return shell(app).recording().phase() == RecordingPhase::recording; }));
    // Here the mount point is the save folder itself, written with a trailing slash, and it must
    // still match.
    shell(app).recording().rescueOnUnmount(tempHome.file("Recordings") + "/");
    // Relies on the declared order of the phases: saving or anything after it passes, and a
    // session already gone counts as finished.
    EXPECT_GE(shell(app).recording().phase().value_or(RecordingPhase::finished), RecordingPhase::saving);
    EXPECT_EQ(islandOf(app).toastState()->state.title, QStringLiteral("保存磁盘已拔出，正在尝试抢救录屏"));
}

} // namespace
} // namespace vq::app
