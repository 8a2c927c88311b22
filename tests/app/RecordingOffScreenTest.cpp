// Where the island and the shelf go while a recording films the screen.
#include "app/RecordingOffScreen.h"
#include "platform/FakeScreens.h"

#include <gtest/gtest.h>

namespace vq::app {
namespace {

// Checks whether the island and the shelf hide, and which display takes the island, as a recording
// goes through its phases. This helper wraps a fake display's ScreenInfo in a shared pointer so
// that rows can pass it as a ScreenRef. One table feeds RecordingOffScreen::decide the phase, the
// full-screen flag, the captured area and the display list, and the loop compares the results with
// the row.
platform::ScreenRef display(quint32 number, const QRectF& frame)
{
    return std::make_shared<platform::ScreenInfo>(platform::FakeScreens::display(number, frame));
}

TEST(RecordingOffScreen, KeepsTheIslandAndShelfOffWhatIsFilmed)
{
    // Global y-up points: the 1920 x 1080 display's top edge is y = 1080.
    const platform::ScreenRef main = display(1, QRectF(0, 0, 1920, 1080));
    const platform::ScreenRef side = display(2, QRectF(1920, 0, 1280, 1024));
    const QRectF whole(0, 0, 1920, 1080);
    const QRectF lowLeft(100, 100, 640, 360); // far from the island
    // Covers x 800 to 1200 and y 900 to 1050, so it ends 30 points below the top edge and must
    // still hide the island.
    const QRectF underIsland(800, 900, 400, 150); // across the top middle
    struct Case {
        const char* name;
        recording::RecordingPhase phase;
        bool fullScreen;
        QRectF captured;
        QList<platform::ScreenRef> screens;
        bool hideIsland;
        bool hideShelf;
        // Expected even where hideIsland is true: decide has to name a screen in each row.
        quint32 islandDisplay;
    };
    const Case cases[] = {
        {"set-up: nothing is filmed", recording::RecordingPhase::ready, true, whole, {main}, false, false, 1},
        {"full screen, one display", recording::RecordingPhase::recording, true, whole, {main}, true, true, 1},
        {"full screen, starting", recording::RecordingPhase::starting, true, whole, {main}, true, true, 1},
        {"full screen, paused: the resume films at once",
         recording::RecordingPhase::paused,
         true,
         whole,
         {main},
         true,
         true,
         1},
        {"full screen, saving: the filming is over",
         recording::RecordingPhase::saving,
         true,
         whole,
         {main},
         false,
         false,
         1},
        {"full screen, a second display holds the island",
         recording::RecordingPhase::recording,
         true,
         whole,
         {main, side},
         false,
         true,
         2},
        {"an area away from the island", recording::RecordingPhase::recording, false, lowLeft, {main}, false, true, 1},
        {"an area under the island", recording::RecordingPhase::recording, false, underIsland, {main}, true, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fourth argument is main in each row; only the row that also lists side expects the
        // island on display 2.
        const RecordingOffScreen placed =
            RecordingOffScreen::decide(c.phase, c.fullScreen, c.captured, main, c.screens);
        EXPECT_EQ(placed.hideIsland, c.hideIsland);
        EXPECT_EQ(placed.hideShelf, c.hideShelf);
        // A null screen ends the whole test here, before the next line dereferences it.
        ASSERT_TRUE(placed.islandScreen);
        EXPECT_EQ(placed.islandScreen->displayNumber, c.islandDisplay);
    }
}

} // namespace
} // namespace vq::app
