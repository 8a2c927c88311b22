#include "app/CaptureToastPlacement.h"
#include "app/ShellSettings.h"
#include "app/StatusMenuAnchor.h"
#include "app/WindowFitting.h"
#include "platform/Preferences.h"

#include <gtest/gtest.h>

namespace vq::app {
namespace {

// A 1440 x 900 screen (y up) whose visible frame leaves 25 points for a top panel.
const QRectF kFrame(0, 0, 1440, 900);
const QRectF kVisible(0, 0, 1440, 875);

TEST(CaptureToast, WidthGrowsWithTheTextBetween220AndTheUsableArea)
{
    EXPECT_EQ(captureToastWidth(10, kVisible), 220);
    EXPECT_EQ(captureToastWidth(300.2, kVisible), 337);
    EXPECT_EQ(captureToastWidth(5000, kVisible), 1424); // 1440 - 16
}

TEST(CaptureToast, PlacementTable)
{
    struct Case {
        const char* name;
        std::optional<QRectF> anchor;
        QPointF pointer;
        double width;
        QRectF expected;
    };
    const Case cases[] = {
        // Centred 10 points under the area: y = area.minY - 52.
        {"under a small area", QRectF(600, 500, 200, 100), {}, 220, QRectF(590, 448, 220, 42)},
        // Near the bottom the toast cannot leave the usable area: it overlaps the area.
        {"area near the bottom", QRectF(600, 20, 200, 100), {}, 220, QRectF(590, 8, 220, 42)},
        // Near the right edge it is pushed left to stay inside.
        {"area at the right edge", QRectF(1380, 500, 60, 60), {}, 220, QRectF(1212, 448, 220, 42)},
        // A full-screen capture: centred, 14 % of the usable height above the middle.
        {"full screen", kFrame, {}, 300, QRectF(570, 558, 300, 42)},
        // 80 % wide but half as tall is not a full-screen capture.
        {"wide but short", QRectF(100, 300, 1152, 450), {}, 220, QRectF(566, 248, 220, 42)},
        // Without an anchor: the pointer.
        {"at the pointer", std::nullopt, QPointF(700, 400), 220, QRectF(590, 348, 220, 42)},
        {"pointer at the top", std::nullopt, QPointF(100, 899), 220, QRectF(8, 825, 220, 42)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(captureToastFrame(c.width, c.anchor, c.pointer, kFrame, kVisible), c.expected) << c.name;
    }
}

TEST(WindowFitting, KeepsWindowsInsideAndPullsOthersIn)
{
    struct Case {
        const char* name;
        QRectF frame;
        QSizeF minimum;
        QRectF expected;
    };
    const Case cases[] = {
        {"inside stays", QRectF(100, 100, 400, 300), {}, QRectF(100, 100, 400, 300)},
        {"too wide is narrowed and moved to the left margin",
         QRectF(50, 100, 2000, 300),
         {},
         QRectF(8, 100, 1424, 300)},
        {"off the right edge", QRectF(1300, 100, 400, 300), {}, QRectF(1032, 100, 400, 300)},
        {"off the bottom", QRectF(100, -200, 400, 300), {}, QRectF(100, 8, 400, 300)},
        {"grown to its minimum", QRectF(100, 100, 50, 50), QSizeF(200, 150), QRectF(100, 100, 200, 150)},
        {"halves round away from zero", QRectF(100.5, 100.5, 400.5, 300.4), {}, QRectF(101, 101, 401, 300)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fittedWindowFrame(c.frame, c.minimum, kVisible), c.expected) << c.name;
    }
    // A tiny visible frame still allows 120 x 120.
    EXPECT_EQ(fittedWindowFrame(QRectF(0, 0, 500, 500), {}, QRectF(0, 0, 100, 100)), QRectF(8, 8, 120, 120));
}

TEST(StatusMenuAnchor, HangsFromTheIconOrFallsBackToTheTopRight)
{
    EXPECT_EQ(statusItemAnchor(QRectF(1300, 876, 24, 24), kFrame), QPointF(1312, 876));
    EXPECT_EQ(statusItemAnchor(QRectF(), kFrame), std::nullopt);
    EXPECT_EQ(statusItemAnchor(QRectF(3000, 876, 24, 24), kFrame), std::nullopt); // on no screen
    EXPECT_EQ(fallbackMenuAnchor(kVisible), QPointF(1280, 875));
    EXPECT_EQ(fallbackMenuAnchor(QRectF(0, 0, 200, 500)), QPointF(160, 500)); // narrow: 160 from the left
}

TEST(ShellSettings, StoredValuesMapExactly)
{
    EXPECT_EQ(scrollAutoSpeedFromStored(0.5), ScrollAutoSpeed::half);
    EXPECT_EQ(scrollAutoSpeedFromStored(4), ScrollAutoSpeed::fourTimes);
    for (const double other : {0.0, 3.0, -1.0, 1.0, 0.49}) {
        EXPECT_EQ(scrollAutoSpeedFromStored(other), ScrollAutoSpeed::normal) << other;
    }
    platform::MemoryPreferences preferences;
    EXPECT_EQ(recording::recordingQualitySetting(preferences), recording::RecordingQuality::uhd4k60);
    saveRecordingQualitySetting(preferences, recording::RecordingQuality::fullHD1080p30);
    EXPECT_EQ(preferences.stringValue("recordingQuality"), "1080p30");
    EXPECT_EQ(recording::recordingQualitySetting(preferences), recording::RecordingQuality::fullHD1080p30);
    EXPECT_EQ(recordingQualityShortLabel(recording::RecordingQuality::fullHD1080p30), "1080p 30");
    preferences.setValue("recordingQuality", QStringLiteral("8k"));
    EXPECT_EQ(recording::recordingQualitySetting(preferences), recording::RecordingQuality::uhd4k60);
}

} // namespace
} // namespace vq::app
