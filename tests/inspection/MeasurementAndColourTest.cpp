// The measurement texts and the colour values: every text the rulers and pickers copy or show.
#include "inspection/MeasurementText.h"
#include "inspection/SampleColor.h"

#include <gtest/gtest.h>

#include <QColor>

#include <cmath>

using namespace vq;
using namespace vq::inspection;

namespace {

// The four numbers are passed to the label function as they stand, so distance need not match the
// sides: one case gives sides of 20 and 10 with a distance of 0 and expects "↗ 0.0 px". The scale
// is in pixels per point.
struct LabelCase {
    const char* prefix;
    double scale, width, height, distance;
    const char* text;
};

class MeasurementLabel : public ::testing::TestWithParam<LabelCase> {};

TEST_P(MeasurementLabel, ReadsAsBuilt)
{
    const LabelCase& c = GetParam();
    // Both strings go through fromUtf8 because the prefix and the expected text hold characters
    // outside ASCII, such as × and ↗.
    EXPECT_EQ(measurementLabelText(QString::fromUtf8(c.prefix), c.scale, c.width, c.height, c.distance),
              QString::fromUtf8(c.text));
}

// At scale 2, 200 × 100 px is followed by its half, 100 × 50 pt, and the arrow then carries no
// unit; without a point part it ends in px. A side that rounds to 0 (150 by 0.3) leaves a single
// length and no arrow. A prefix also drops the arrow, whatever the distance.
INSTANTIATE_TEST_SUITE_P(
    Cases, MeasurementLabel,
    ::testing::Values(LabelCase{"", 2, 200, 100, 223.607, "200 × 100 px  ·  100 × 50 pt  ·  ↗ 223.6"},
                      LabelCase{"", 1, 200, 100, 223.607, "200 × 100 px  ·  ↗ 223.6 px"},
                      LabelCase{"", 2, 150, 0.3, 150, "150 px  ·  75 pt"},
                      // Both sides round to 0: a line of 0.
                      LabelCase{"", 1, 0.4, 0.2, 0.45, "0 px"},
                      // 1.01 is not above 1.01; a scale under 1 counts as 1.
                      LabelCase{"", 1.01, 20, 10, 22.4, "20 × 10 px  ·  ↗ 22.4 px"},
                      LabelCase{"", 0.5, 20, 10, 0, "20 × 10 px  ·  ↗ 0.0 px"},
                      // Halves away from zero.
                      LabelCase{"", 1, 2.5, 3.5, 4.3, "3 × 4 px  ·  ↗ 4.3 px"},
                      LabelCase{"框体", 1, 200, 100, 223.6, "框体  ·  200 × 100 px"},
                      LabelCase{"框体", 2, 200, 100, 223.6, "框体  ·  200 × 100 px  ·  100 × 50 pt"}));

TEST(MeasurementTexts, SummaryAndClipboardOfTheWorkedRuler)
{
    // A ruler from (10, 10) to (40, 50).
    EXPECT_EQ(measurementClipboardText(30, 40, 50), QStringLiteral("宽度: 30 px\n高度: 40 px\n距离: 50.0 px"));
    // The sides are whole numbers while the distance keeps one decimal, even when it is exactly
    // 50.
    EXPECT_EQ(measurementSummaryText(30, 40, 50), QStringLiteral("宽 30 px · 高 40 px · 距离 50.0 px"));
    // Two line breaks mean three lines: a height and a distance of 0 still get their own line
    // here, whereas the label would shrink to one length.
    EXPECT_EQ(measurementClipboardText(2.5, 0, 0).count(QLatin1Char('\n')), 2);
    // Values that never come from a screen stay readable.
    EXPECT_EQ(measurementSummaryText(std::nan(""), 1e300, INFINITY), QStringLiteral("宽 0 px · 高 0 px · 距离 0.0 px"));
}

TEST(MeasurementTexts, ScreenRulerCopiesTheSizeOrTheLength)
{
    // 120.4 rounds down and 80.5 rounds up to 81. The box flag tells the caller whether the text
    // is a size or a length.
    EXPECT_EQ(screenRulerCopyText(120.4, 80.5, 144.8).text, QStringLiteral("120 × 81 px"));
    EXPECT_TRUE(screenRulerCopyText(120, 80, 144).box);
    // A height of 0.2 rounds to 0, so the result is a length and box is false.
    EXPECT_EQ(screenRulerCopyText(300, 0.2, 300).text, QStringLiteral("300 px"));
    EXPECT_FALSE(screenRulerCopyText(300, 0.2, 300).box);
    // With both sides rounding to 0 the text falls back to the distance, 0.5, where the label for
    // a similar ruler reads "0 px".
    EXPECT_EQ(screenRulerCopyText(0.3, 0.4, 0.5).text, QStringLiteral("0.5 px"));
}

struct ColourCase {
    int r, g, b, a;
    const char* hex;
    const char* rgb;
    const char* hsl;
};

class ColourFormats : public ::testing::TestWithParam<ColourCase> {};

TEST_P(ColourFormats, HexRgbAndHsl)
{
    const ColourCase& c = GetParam();
    // One colour is printed in three formats, so a single row checks that they agree on when alpha
    // appears: at 255 it is left out, below that it is appended.
    const SampleColor colour = SampleColor::fromRGBA(c.r, c.g, c.b, c.a);
    EXPECT_EQ(colour.hexString(), QString::fromUtf8(c.hex));
    EXPECT_EQ(colour.rgbString(), QString::fromUtf8(c.rgb));
    EXPECT_EQ(colour.hslString(), QString::fromUtf8(c.hsl));
}

// For (10, 20, 30) lightness is (30 + 10) / 510, about 8%, saturation is 20 / 40 = 50%, and hue is
// 60 × (4 - 10 / 20) = 210. For (255, 0, 128) the raw hue is about -30, so 360 is added. For (255,
// 0, 1) it is about 359.8, which rounds to 360 and must print as 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, ColourFormats,
    ::testing::Values(ColourCase{255, 128, 0, 255, "#FF8000", "rgb(255, 128, 0)", "hsl(30, 100%, 50%)"},
                      ColourCase{255, 128, 0, 128, "#FF800080", "rgba(255, 128, 0, 0.50)", "hsla(30, 100%, 50%, 0.50)"},
                      ColourCase{0, 0, 0, 255, "#000000", "rgb(0, 0, 0)", "hsl(0, 0%, 0%)"},
                      ColourCase{255, 255, 255, 255, "#FFFFFF", "rgb(255, 255, 255)", "hsl(0, 0%, 100%)"},
                      ColourCase{128, 128, 128, 255, "#808080", "rgb(128, 128, 128)", "hsl(0, 0%, 50%)"},
                      ColourCase{0, 0, 255, 255, "#0000FF", "rgb(0, 0, 255)", "hsl(240, 100%, 50%)"},
                      ColourCase{10, 20, 30, 255, "#0A141E", "rgb(10, 20, 30)", "hsl(210, 50%, 8%)"},
                      // A negative raw hue, and one that rounds to 360.
                      ColourCase{255, 0, 128, 255, "#FF0080", "rgb(255, 0, 128)", "hsl(330, 100%, 50%)"},
                      ColourCase{255, 0, 1, 255, "#FF0001", "rgb(255, 0, 1)", "hsl(0, 100%, 50%)"},
                      // Alpha 254 is translucent although it prints as 1.00.
                      ColourCase{255, 0, 0, 254, "#FF0000FE", "rgba(255, 0, 0, 1.00)", "hsla(0, 100%, 50%, 1.00)"},
                      ColourCase{0, 0, 0, 0, "#00000000", "rgba(0, 0, 0, 0.00)", "hsla(0, 0%, 0%, 0.00)"}));

TEST(ColourValues, FormatsCycleAndOnlyKnownRawValuesMakeOne)
{
    EXPECT_EQ(nextColorFormat(ColorCopyFormat::hex), ColorCopyFormat::rgb);
    EXPECT_EQ(nextColorFormat(ColorCopyFormat::rgb), ColorCopyFormat::hsl);
    EXPECT_EQ(nextColorFormat(ColorCopyFormat::hsl), ColorCopyFormat::hex);
    // The raw numbers are part of the contract: 2 has to stay hsl, and a number outside the known
    // range gives no format instead of a default.
    EXPECT_EQ(colorCopyFormat(2), ColorCopyFormat::hsl);
    EXPECT_FALSE(colorCopyFormat(3));
    EXPECT_FALSE(colorCopyFormat(-1));
}

TEST(ColourValues, PlatformColoursClampToSRGB)
{
    // 1.2 is cut to 255 and -0.1 to 0, while 0.5 becomes 127.5 and rounds up to 128, hex 80.
    EXPECT_EQ(SampleColor::fromColor(QColor::fromRgbF(1.2f, -0.1f, 0.5f))->hexString(), QStringLiteral("#FF0080"));
    EXPECT_EQ(SampleColor::fromColor(QColor(0, 0, 0, 0))->value, 0u);
    // A default-constructed QColor is invalid and gives no colour, unlike the fully transparent
    // black above, which is a real colour with value 0.
    EXPECT_FALSE(SampleColor::fromColor(QColor()));
}

} // namespace
