/*
 * Checks how slider and stitch colour settings are read from stored preferences. Tests write raw
 * values under the preference keys, then call the reading functions, which must supply a default
 * for an absent value and bring an out-of-range one back to its limit. The colour parser is tested
 * by itself first, then through the stored setting, where text it rejects turns into white.
 */
#include "skin/toolbar/SliderSettings.h"
#include "skin/toolbar/StitchBackgroundColor.h"

#include "ToolbarTestSupport.h"

using namespace vq;
using namespace vq::skin;

using SliderSettings = test::ToolbarTest;

TEST_F(SliderSettings, StoredValuesAreReadAndClamped)
{
    struct Case {
        const char* key;
        QVariant stored; // invalid: absent
        // A plain function pointer, so the setting functions and the captureless lambdas below fit
        // the same table.
        double (*read)();
        double expected;
    };
    // These wrappers cast the pixel settings to double to match the table's reader type.
    const auto gap = [] { return double(stitchGapSetting()); };
    const auto border = [] { return double(stitchBorderSetting()); };
    // The rows show each setting's default and limits: margin 0.04 within 0.005 to 0.25, text
    // scale 1 within 0.4 to 10, gap 10 within 0 to 80, border 0 up to 120. Numeric text is
    // accepted, a fractional gap is cut (12.7 gives 12), and a number too big for 32 bits still
    // ends at the upper limit.
    const Case cases[] = {
        {"wmMargin", {}, watermarkMarginSetting, 0.04},
        {"wmMargin", 0.1, watermarkMarginSetting, 0.1},
        {"wmMargin", 0.0, watermarkMarginSetting, 0.005},
        {"wmMargin", 3.0, watermarkMarginSetting, 0.25},
        {"wmMargin", QString("0.06"), watermarkMarginSetting, 0.06},
        {"wmTextScale", {}, watermarkTextScaleSetting, 1.0},
        {"wmTextScale", 25.0, watermarkTextScaleSetting, 10},
        {"wmTextScale", 0.1, watermarkTextScaleSetting, 0.4},
        {"wmTextScale", qlonglong(3), watermarkTextScaleSetting, 3},
        {"vorQuell.stitchGapPx", {}, gap, 10},
        {"vorQuell.stitchGapPx", qlonglong(30), gap, 30},
        {"vorQuell.stitchGapPx", qlonglong(500), gap, 80},
        {"vorQuell.stitchGapPx", qlonglong(-5), gap, 0},
        {"vorQuell.stitchGapPx", 12.7, gap, 12},
        {"vorQuell.stitchBorderPx", {}, border, 0},
        {"vorQuell.stitchBorderPx", qlonglong(24), border, 24},
        {"vorQuell.stitchBorderPx", qlonglong(9999999999), border, 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        if (c.stored.isValid()) {
            preferences->setValue(c.key, c.stored);
        } else {
            // The preferences carry over from one case to the next, so a default can be seen only
            // once the key is gone.
            preferences->remove(c.key);
        }
        EXPECT_DOUBLE_EQ(c.read(), c.expected) << c.stored.toString().toStdString();
    }
}

// Slider identifiers and preference keys differ: "wmSize" reads "wmTextScale", for instance. An
// identifier that is not a slider starts at 1.0.
TEST_F(SliderSettings, SlidersStartFromTheirSetting)
{
    preferences->setValue("wmMargin", 0.07);
    preferences->setValue("wmTextScale", 2.5);
    preferences->setValue("vorQuell.stitchGapPx", qlonglong(40));
    preferences->setValue("vorQuell.stitchBorderPx", qlonglong(12));
    EXPECT_EQ(initialSliderValue("wmMargin"), 0.07);
    EXPECT_EQ(initialSliderValue("wmSize"), 2.5);
    EXPECT_EQ(initialSliderValue("stitchGap"), 40);
    EXPECT_EQ(initialSliderValue("stitchBorder"), 12);
    EXPECT_EQ(initialSliderValue("arrow"), 1.0);
}

TEST(StitchBackgroundColorParse, AcceptsTransparentAndSixHexDigits)
{
    using C = StitchBackgroundColor;
    // Surrounding whitespace, letter case and one leading # do not matter, but exactly six hex
    // digits must remain. "+1E1E2" and "1E 1E2" are six characters long and still fail, since a
    // sign or an inner space is no digit. 1E is 30 and 22 is 34.
    const std::pair<const char*, std::optional<C>> cases[] = {
        {"transparent", C::transparent()},
        {"  TransParent \n", C::transparent()},
        {"1E1E22", C{30, 30, 34, 255}},
        {"#1e1e22", C{30, 30, 34, 255}},
        {" #FFFFFF\t", C{255, 255, 255, 255}},
        {"000000", C{0, 0, 0, 255}}, // opaque black is not transparent
        {"FFF", std::nullopt},
        {"1E1E2G", std::nullopt},
        {"+1E1E2", std::nullopt},
        {"1E 1E2", std::nullopt},
        {"1E1E2233", std::nullopt},
        {"", std::nullopt},
        {"#", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(C::parse(text), expected) << text;
    }
    EXPECT_EQ(C::transparent().color().alpha(), 0);
    EXPECT_EQ(C({30, 30, 34, 255}).color(), QColor(30, 30, 34));
}

TEST_F(SliderSettings, StoredStitchColourFallsBackToWhite)
{
    EXPECT_EQ(storedStitchBackgroundColor(), StitchBackgroundColor::white());
    preferences->setValue("vorQuell.stitchBgColor", QString("#3A3E46"));
    EXPECT_EQ(storedStitchBackgroundColor(), (StitchBackgroundColor{0x3A, 0x3E, 0x46, 255}));
    preferences->setValue("vorQuell.stitchBgColor", QString("transparent"));
    EXPECT_EQ(storedStitchBackgroundColor(), StitchBackgroundColor::transparent());
    preferences->setValue("vorQuell.stitchBgColor", QString("red"));
    EXPECT_EQ(storedStitchBackgroundColor(), StitchBackgroundColor::white());
    // A value of another type takes the same fallback as unreadable text.
    preferences->setValue("vorQuell.stitchBgColor", qlonglong(7)); // not text at all
    EXPECT_EQ(storedStitchBackgroundColor(), StitchBackgroundColor::white());
}
