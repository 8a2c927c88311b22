/*
 * Checks three small helpers: the titles and names of mask colours, the choice of a stroke preset
 * by width, and the shrinking or growing of a rectangle.
 */
#include "foundation/InsetRect.h"
#include "foundation/Localized.h"
#include "foundation/MaskColor.h"
#include "foundation/StrokePreset.h"

#include <gtest/gtest.h>

namespace {

TEST(MaskColor, PresetsNameTheirColoursAndOtherColoursShowTheirHexadecimalForm)
{
    // Only an exact match counts as a preset: D6DAE2 has a name, while D6DAE3, one step of blue
    // away, gets its hexadecimal title and the general name. Each channel takes two upper-case
    // digits, so 0x0A, 0x00, 0x0F gives #0A000F.
    const struct {
        vq::foundation::MaskColor color;
        const char* title;
        const char* name;
    } cases[] = {
        {{0, 0, 0}, "纯黑", "黑色"},
        {{255, 255, 255}, "纯白", "白色"},
        {{0xD6, 0xDA, 0xE2}, "浅灰", "浅灰"},
        {{0x2C, 0x6C, 0xF2}, "蓝色", "蓝色"},
        {{0xD6, 0xDA, 0xE3}, "#D6DAE3", "纯色"},
        {{0x0A, 0x00, 0x0F}, "#0A000F", "纯色"},
    };
    // Titles and names are the localised texts; the hexadecimal form is not translated.
    const auto text = [](const char* s) {
        return s[0] == '#' ? QString::fromUtf8(s) : vq::foundation::localized(QString::fromUtf8(s));
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.color.menuTitle(), text(c.title));
        EXPECT_EQ(c.color.colorName(), text(c.name));
    }
    // Fatal on mismatch, because at(5) below needs at least six entries.
    ASSERT_EQ(vq::foundation::maskColorPresets().size(), 7);
    EXPECT_EQ(vq::foundation::maskColorPresets().at(5).color, (vq::foundation::MaskColor{0xE8, 0x36, 0x2C}));
    EXPECT_EQ(vq::foundation::MaskColor({0x3A, 0x3E, 0x46}).color(), QColor(0x3A, 0x3E, 0x46));
    EXPECT_EQ(vq::foundation::maskStyleName(true), vq::foundation::localized(QStringLiteral("像素马赛克")));
    EXPECT_EQ(vq::foundation::maskStyleName(false), vq::foundation::localized(QStringLiteral("黑色遮盖")));
}

TEST(StrokePreset, AWidthMatchesTheFirstPresetWithinOneHundredth)
{
    // The width 1.0 occurs twice, so the checks below also show that the earlier entry wins.
    const QList<vq::foundation::StrokePreset> presets{
        {"细", 0.65}, {"标准", 1.0}, {"粗", 1.6}, {"更粗", 2.4}, {"duplicate", 1.0}};
    EXPECT_EQ(vq::foundation::matchingStrokePreset(presets, 1.005), (vq::foundation::StrokePreset{"标准", 1.0}));
    EXPECT_EQ(vq::foundation::matchingStrokePreset(presets, 0.995), (vq::foundation::StrokePreset{"标准", 1.0}));
    // In doubles 1.01 - 1.0 comes out slightly above 0.01, so this case does not tell whether the
    // limit itself would match.
    EXPECT_EQ(vq::foundation::matchingStrokePreset(presets, 1.01), std::nullopt);
    EXPECT_EQ(vq::foundation::matchingStrokePreset(presets, 2.4)->label, QStringLiteral("更粗"));
    EXPECT_EQ(vq::foundation::matchingStrokePreset({}, 1.0), std::nullopt);
}

TEST(InsetRect, ShrinksOnEverySideAndGrowsWithNegativeInsets)
{
    // The arguments are the horizontal inset, the vertical inset and the rectangle. Each inset
    // moves one edge and counts twice in the size: x = 10 + 2, y = 20 + 3, width = 100 - 4, height
    // = 50 - 6.
    EXPECT_EQ(vq::foundation::insetRect(2, 3, QRectF(10, 20, 100, 50)), QRectF(12, 23, 96, 44));
    EXPECT_EQ(vq::foundation::insetRect(-1, -0.5, QRectF(10, 20, 100, 50)), QRectF(9, 19.5, 102, 51));
}

} // namespace
