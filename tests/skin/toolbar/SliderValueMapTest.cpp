/*
 * Checks the arithmetic that links a slider's track position, from 0 to 1, with its value. The
 * tests go from position to value, back again, and then through what builds on the mapping: track
 * geometry, detents, snapping and the text shown. The tracks are piecewise linear with a knee, so
 * small values get more of the track than large ones, and the stitch sliders also round to whole
 * pixels.
 */
#include "skin/toolbar/SliderValueMap.h"

#include <QSizeF>
#include <gtest/gtest.h>

using namespace vq::skin;

TEST(SliderValueMap, ValuesAlongTheTrack)
{
    struct Case {
        const char* slider;
        double t;
        double value;
    };
    // The gap runs from 0 to 20 over the first half and on to 80 over the second: 0.51 gives 20 +
    // 0.02 * 60 = 21.2, rounded to 21. The border has its knee at 30, the margin at 0.08, and the
    // size at 1.5 with position 0.35. Positions outside 0 to 1 are clamped.
    const Case cases[] = {
        {"stitchGap", 0, 0},       {"stitchGap", 0.25, 10},  {"stitchGap", 0.5, 20},     {"stitchGap", 0.51, 21},
        {"stitchGap", 0.0125, 1}, // 0.5 rounds away from zero
        {"stitchGap", 0.75, 50},   {"stitchGap", 1, 80},     {"stitchGap", 7, 80},       {"stitchGap", -3, 0},
        {"stitchBorder", 0.5, 30}, {"stitchBorder", 1, 120}, {"stitchBorder", 0.2, 12},  {"wmMargin", 0, 0.005},
        {"wmMargin", 0.5, 0.08},   {"wmMargin", 1, 0.25},    {"wmMargin", 0.25, 0.0425}, {"wmSize", 0, 0.4},
        {"wmSize", 0.35, 1.5},     {"wmSize", 1, 10},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(sliderValueAt(c.slider, c.t), c.value, 1e-9) << c.slider << " at " << c.t;
    }
    // Both sides of each knee meet.
    EXPECT_NEAR(sliderValueAt("wmSize", 0.35 + 1e-9), 1.5, 1e-6);
    EXPECT_NEAR(sliderValueAt("wmMargin", 0.5 + 1e-9), 0.08, 1e-6);
}

TEST(SliderValueMap, PositionIsTheInverseOfTheValue)
{
    for (const char* slider : {"wmMargin", "wmSize"}) {
        for (int i = 0; i <= 100; ++i) {
            const double t = i / 100.0;
            EXPECT_NEAR(sliderPosition(slider, sliderValueAt(slider, t)), t, 1e-9) << slider << " " << t;
        }
    }
    // Many positions round to the same pixel, so the stitch sliders are checked from value to
    // position and back, which must return the same whole number.
    for (int n = 0; n <= 80; ++n) {
        EXPECT_NEAR(sliderValueAt("stitchGap", sliderPosition("stitchGap", n)), n, 1e-9);
    }
    for (int n = 0; n <= 120; ++n) {
        EXPECT_NEAR(sliderValueAt("stitchBorder", sliderPosition("stitchBorder", n)), n, 1e-9);
    }
    // Out of range and odd values stay on the track.
    EXPECT_EQ(sliderPosition("wmMargin", 0.001), 0);
    EXPECT_EQ(sliderPosition("wmMargin", 3), 1);
    EXPECT_EQ(sliderPosition("wmSize", 0.1), 0);
    EXPECT_EQ(sliderPosition("wmSize", 50), 1);
    EXPECT_EQ(sliderPosition("stitchGap", -4), 0);
    // The gap is rounded to 80 before it is placed; unrounded, 79.6 would land just short of 1.
    EXPECT_EQ(sliderPosition("stitchGap", 79.6), 1);
    EXPECT_EQ(sliderPosition("stitchBorder", 500), 1);
    // NaN fails ordinary comparisons, so it needs a defined result and goes to the start of the
    // track.
    EXPECT_EQ(sliderPosition("wmSize", std::nan("")), 0);
}

TEST(SliderValueMap, TracksDetentsAndResetValues)
{
    // The track starts at 34 and is 8 high, centred in the button. The room kept to its right
    // differs by slider: 62 for the size, 58 for the margin and 56 for the gap.
    EXPECT_EQ(sliderTrackRect("wmSize", {168, 40}), QRectF(34, 16, 72, 8));
    EXPECT_EQ(sliderTrackRect("wmMargin", {160, 40}), QRectF(34, 16, 68, 8));
    EXPECT_EQ(sliderTrackRect("stitchGap", {164, 40}), QRectF(34, 16, 74, 8));
    EXPECT_EQ(sliderTrackRect("stitchBorder", {60, 20}).width(), 1); // never collapses

    const auto gap = sliderDetents("stitchGap");
    ASSERT_EQ(gap.size(), 4);
    EXPECT_DOUBLE_EQ(gap[1].position, 0.25);
    // This detent is the value 40, which lies 20 of the 60 units past the knee at 20.
    EXPECT_DOUBLE_EQ(gap[3].position, 0.5 + 0.5 * 20 / 60);
    EXPECT_EQ(sliderDetents("stitchBorder").size(), 4);
    EXPECT_EQ(sliderDetents("wmMargin").size(), 3);
    ASSERT_EQ(sliderDetents("wmSize").size(), 1);
    // The value 1.0 lies 0.6 of the way into the 1.1 units between 0.4 and the knee at 1.5.
    EXPECT_DOUBLE_EQ(sliderDetents("wmSize")[0].position, 0.35 * 0.6 / 1.1);

    EXPECT_EQ(sliderResetValue("wmMargin"), 0.04);
    EXPECT_EQ(sliderResetValue("stitchGap"), 10);
    EXPECT_EQ(sliderResetValue("stitchBorder"), 0);
    EXPECT_EQ(sliderResetValue("wmSize"), 1.0);

    EXPECT_NEAR(sliderSnapTolerance("stitchGap", 74), 2.2 / 74, 1e-12);
    EXPECT_NEAR(sliderSnapTolerance("wmSize", 72), 2.6 / 72, 1e-12);
    // The tolerance is a distance in pixels divided by the track width, with a ceiling: 2.6 / 20
    // would be 0.13, but 0.048 is returned.
    EXPECT_EQ(sliderSnapTolerance("wmSize", 20), 0.048);
}

TEST(SliderValueMap, NearestDetentWithinTolerance)
{
    // Each detent is a value followed by its position. The distance is measured between positions,
    // while the result is the value: 0.26 is 0.01 from 0.25 and returns 10.
    const QList<SliderDetent> detents = {{0, 0}, {10, 0.25}, {20, 0.35}};
    EXPECT_EQ(nearestDetent(detents, 0.26, 0.03), 10);
    EXPECT_EQ(nearestDetent(detents, 0.30, 0.05), 10); // equally far: the earlier one
    EXPECT_EQ(nearestDetent(detents, 0.33, 0.03), 20);
    EXPECT_FALSE(nearestDetent(detents, 0.29, 0.03));
    EXPECT_FALSE(nearestDetent({}, 0.5, 1));
}

TEST(SliderValueMap, ValueTexts)
{
    // Values are clamped before formatting, so 0.001 reads as the smallest margin, 0.5%. Pixels
    // round to whole numbers, margins keep one decimal and sizes are whole percentages.
    const std::tuple<const char*, double, const char*> cases[] = {
        {"stitchGap", 10, "10px"},      {"stitchGap", 12.5, "13px"}, {"stitchGap", 300, "80px"},
        {"stitchBorder", 300, "120px"}, {"stitchBorder", -2, "0px"}, {"wmMargin", 0.04, "4.0%"},
        {"wmMargin", 0.001, "0.5%"},    {"wmMargin", 0.9, "25.0%"},  {"wmSize", 1.0, "100%"},
        {"wmSize", 10, "1000%"},        {"wmSize", 0.1, "40%"},
    };
    for (const auto& [slider, value, text] : cases) {
        EXPECT_EQ(sliderValueText(slider, value), text) << slider << " " << value;
    }
}
