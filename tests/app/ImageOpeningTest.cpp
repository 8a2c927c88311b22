// Opening an image while something else holds the screen: it waits, and a recorder set up behind
// the running activity is brought forward instead.
#include "app/CaptureEntry.h"
#include "app/CaptureWiring.h"
#include "app/ImageOpening.h"
#include "app/PirkApp.h"
#include "app/RecordingControls.h"
#include "platform/FakeMounts.h"
#include "platform/FakePointer.h"
#include "recording/RegionRecorder.h"
#include "recording/capture/FakeCaptureBackend.h"
#include "support/TempHome.h"

#include "ShellFakes.h"
#include "ShellAccess.h"

#include <gtest/gtest.h>

using namespace vq::recording;

namespace vq::app {
namespace {

using test::shell;

// Puts a fake pointer, capture backend and mounts in place of the platform's services for the
// length of a test. Each guard is declared after the fake it installs, and the PirkApp is a local
// of the test, so the app is gone before the guards are undone.
class ImageOpeningTest : public ::testing::Test, protected test::ShellFakes {
protected:
    vq::test::TempHome tempHome;
    std::shared_ptr<platform::FakePointer> pointer = std::make_shared<platform::FakePointer>();
    platform::ScopedService<platform::Pointer> pointerGuard{pointer};
    std::shared_ptr<recording::FakeCaptureBackend> backend = std::make_shared<recording::FakeCaptureBackend>();
    platform::ScopedService<platform::CaptureBackend> backendGuard{backend};
    std::shared_ptr<platform::FakeMounts> mounts = std::make_shared<platform::FakeMounts>();
    platform::ScopedService<platform::Mounts> mountsGuard{mounts};
};

TEST_F(ImageOpeningTest, WaitsForAColourPickOrACaptureAndBringsARecorderForward)
{
    PirkApp app;
    app.launch();
    int asked = 0;
    // The chooser answers as a cancelled dialog does, so no image is opened and asked alone shows
    // whether the request got as far as the dialog.
    shell(app).imageOpening().setFileChooser([&asked]() -> std::optional<QString> {
        ++asked;
        return std::nullopt;
    });
    ASSERT_NE(shell(app).captures().wiring(), nullptr);

    shell(app).captures().beginColorPicking();
    ASSERT_TRUE(shell(app).captures().wiring()->isColorPicking());
    shell(app).imageOpening().openImage();
    EXPECT_EQ(asked, 0) << "the file dialog opened over the colour picker";
    shell(app).captures().wiring()->cancelColorPicking();
    shell(app).imageOpening().openImage();
    // Exactly 1: the request made during the colour pick is not replayed on top of this one.
    EXPECT_EQ(asked, 1);

    // A recorder set up holds the capture: opening an image shows the recorder again.
    pointer->moveTo({700, 450});
    shell(app).recording().toggleFullScreenRecording();
    RegionRecorder* session = shell(app).recording().session();
    ASSERT_NE(session, nullptr);
    ASSERT_TRUE(shell(app).captures().isBusy());
    int shown = 0;
    QObject::connect(session, &RegionRecorder::showRequested, [&shown] { ++shown; });
    shell(app).imageOpening().openImage();
    // Still 1: with the recorder set up, the request ends in showRequested and does not reach the
    // chooser.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(shown, 1);
    // Ends the set-up while shown, which the connected lambda refers to, still exists.
    shell(app).recording().cancelSetup();
}

} // namespace
} // namespace vq::app
