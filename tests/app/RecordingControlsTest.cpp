// The program's side of recording on fakes: set-up, the island's states, the end, the rescue.
#include "app/DesktopObserver.h"
#include "app/IslandWiring.h"
#include "app/PirkApp.h"
#include "app/RecordingControls.h"
#include "app/ShellPeers.h"
#include "foundation/SaveFolders.h"
#include "island/IslandController.h"
#include "platform/FakeMounts.h"
#include "platform/FakePointer.h"
#include "recording/RegionRecorder.h"
#include "recording/capture/FakeCaptureBackend.h"
#include "support/TempHome.h"

#include "ShellFakes.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace vq {
namespace {

class RecordingControlsTest : public ::testing::Test, protected test::ShellFakes {
protected:
    test::TempHome tempHome;
    std::shared_ptr<platform::FakePointer> pointer = std::make_shared<platform::FakePointer>();
    platform::ScopedService<platform::Pointer> pointerGuard{pointer};
    std::shared_ptr<recording::FakeCaptureBackend> backend = std::make_shared<recording::FakeCaptureBackend>();
    platform::ScopedService<platform::CaptureBackend> backendGuard{backend};
    std::shared_ptr<platform::FakeMounts> mounts = std::make_shared<platform::FakeMounts>();
    platform::ScopedService<platform::Mounts> mountsGuard{mounts};

    island::IslandController& islandOf(PirkApp& app)
    {
        return app.peers().islandWiring()->controller();
    }
    bool waitUntil(const std::function<bool()>& condition)
    {
        QElapsedTimer timer;
        timer.start();
        while (!condition()) {
            if (timer.elapsed() > 20000) {
                return false;
            }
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
    app.recording().toggleFullScreenRecording();
    RegionRecorder* session = app.recording().session();
    ASSERT_TRUE(session);
    EXPECT_TRUE(session->fullScreen());
    EXPECT_TRUE(app.recording().hasSession());
    const auto& setup = islandOf(app).slots().recordingSetup();
    ASSERT_TRUE(setup);
    EXPECT_TRUE(setup->state.fullScreen);
    EXPECT_EQ(setup->state.outputSizeText, session->outputSizeText());
    EXPECT_FALSE(setup->state.outputSizeText.isEmpty());
    EXPECT_EQ(setup->state.qualityText, QStringLiteral("4K 60"));
    EXPECT_EQ(setup->state.shortcutText, QStringLiteral("Ctrl+Alt+V"));

    app.recording().cycleQuality();
    EXPECT_EQ(islandOf(app).slots().recordingSetup()->state.qualityText, QStringLiteral("2K 60"));
    EXPECT_EQ(recordingQualitySetting(*preferences), RecordingQuality::qhd2k60);

    // The set-up's cancel: the session goes, the island's set-up with it.
    app.recording().cancelSetup();
    EXPECT_FALSE(app.recording().hasSession());
    EXPECT_FALSE(islandOf(app).slots().recordingSetup());
    // A second entry sets up anew.
    app.recording().toggleFullScreenRecording();
    EXPECT_TRUE(app.recording().hasSession());
}

// A recording hears of the displays only when they really changed, not on every notification.
TEST_F(RecordingControlsTest, OnlyARealDisplayChangeReachesTheRecording)
{
    PirkApp app;
    app.launch();
    app.recording().toggleFullScreenRecording();
    RegionRecorder* session = app.recording().session();
    ASSERT_TRUE(session);
    int refits = 0;
    QObject::connect(session, &RegionRecorder::geometryChanged, [&refits] { ++refits; });
    app.desktop().handleDisplayChange();  // the same displays
    EXPECT_EQ(refits, 0);
    screens->setScreens({platform::FakeScreens::display(1, QRectF(0, 0, 1280, 800))});
    EXPECT_EQ(refits, 1);
}

TEST_F(RecordingControlsTest, AnUnmountStopsOrCancelsOnlyTheSessionOnThatDisk)
{
    const QString disk = tempHome.file("media/me/Disk");
    preferences->setValue(kRecordingSaveFolderKey, disk + "/Recordings");
    PirkApp app;
    app.launch();
    app.recording().toggleFullScreenRecording();
    ASSERT_TRUE(app.recording().hasSession());
    app.recording().rescueOnUnmount(disk + " 2");  // another disk whose name begins alike
    app.recording().rescueOnUnmount(QStringLiteral("/media/other"));
    EXPECT_TRUE(app.recording().hasSession());
    app.recording().rescueOnUnmount(disk);
    EXPECT_FALSE(app.recording().hasSession()) << "a set-up on the disk is cancelled";
    ASSERT_TRUE(islandOf(app).toastState());
    EXPECT_EQ(islandOf(app).toastState()->state.title, QStringLiteral("保存磁盘已拔出，已取消录屏"));

    // A running recording is stopped, so what was recorded is saved while that can be.
    preferences->setValue(kRecordingSaveFolderKey, tempHome.file("Recordings"));
    app.recording().toggleFullScreenRecording();
    app.recording().begin();
    ASSERT_TRUE(waitUntil([&] { return app.recording().phase() == RecordingPhase::recording; }));
    app.recording().rescueOnUnmount(tempHome.file("Recordings") + "/");
    EXPECT_GE(app.recording().phase().value_or(RecordingPhase::finished), RecordingPhase::saving);
    EXPECT_EQ(islandOf(app).toastState()->state.title, QStringLiteral("保存磁盘已拔出，正在尝试抢救录屏"));
}

} // namespace
} // namespace vq
