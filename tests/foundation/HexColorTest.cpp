/*
 * Checks the conversion between colours and six-digit hex text in both directions, and the
 * decision whether a colour is dark. The parser returns an empty optional for text it cannot use,
 * while the writer and the darkness check accept an invalid QColor and treat it as white.
 */
#include "foundation/HexColor.h"

#include <gtest/gtest.h>

using namespace vq;
using namespace vq::foundation;

TEST(HexColor, ParsesSixDigitsLeniently)
{
    struct Case {
        const char* text;
        std::optional<QColor> expected;
    };
    // Six hex digits must be left after trimming and removing the signs. "+FFE06" and "0x1234" are
    // six characters long and QString's number conversion would accept them, so length and
    // conversion alone are not enough.
    const Case cases[] = {
        {"  #ffe066\n", QColor(255, 224, 102)},
        {"FFE066", QColor(255, 224, 102)},
        {"##4C535E", QColor(76, 83, 94)},
        {"4C#535E", QColor(76, 83, 94)}, // every sign is removed, not just a leading one
        {"fff", std::nullopt},
        {"#FFE06G", std::nullopt},
        {"#FFE0661", std::nullopt},
        {"+FFE06", std::nullopt}, // a sign is no digit
        {"0x1234", std::nullopt}, // nor is a prefix
        {" ff e066", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto colour = colorFromHexString(QString::fromUtf8(c.text));
        ASSERT_EQ(colour.has_value(), c.expected.has_value()) << c.text;
        if (colour) {
            EXPECT_EQ(colour->rgba(), c.expected->rgba()) << c.text;
            EXPECT_EQ(colour->alpha(), 255);
        }
    }
}

TEST(HexColor, WritesUpperCaseAndClampsComponents)
{
    EXPECT_EQ(hexRGBString(QColor(255, 224, 102)), "#FFE066");
    EXPECT_EQ(hexRGBString(QColor(1, 2, 3)), "#010203");
    EXPECT_EQ(hexRGBString(QColor()), "#FFFFFF"); // unconvertible counts as white
    // 1.5 is held at 255, -0.2 at 0, and 0.5 x 255 = 127.5 rounds up to 128, hex 80.
    EXPECT_EQ(hexRGBString(QColor::fromRgbF(1.5f, -0.2f, 0.5f)), "#FF0080");
    EXPECT_EQ(hexRGBString(QColor::fromRgbF(0.998f, 0.002f, 0.0f)), "#FE0100"); // rounds, not truncates
    EXPECT_EQ(hexRGBString(QColor(12, 34, 56, 10)), "#0C2238"); // alpha is not part of it
    // Round trip through the parser.
    EXPECT_EQ(hexRGBString(*colorFromHexString("#1c1e22")), "#1C1E22");
}

TEST(HexColor, DarknessUsesGammaEncodedLuminance)
{
    struct Case {
        QColor colour;
        bool dark;
    };
    // The weights apply to the stored components as they are. Converted to linear light, green 122
    // would come to about 0.14 and fall on the dark side.
    const Case cases[] = {
        {QColor(0x1C, 0x1E, 0x22), true}, // about 0.117
        {QColor(Qt::black), true},
        {QColor(Qt::white), false},
        {QColor(0xFF, 0x6B, 0x6B), false}, // about 0.39
        {QColor(255, 59, 48), false},
        {QColor(0, 0, 255), true}, // 0.0722
        {QColor(0, 122, 0), false}, // 0.7152 x 122 / 255 = 0.3422, just above the line
        {QColor(0, 121, 0), true}, // 0.3394
        {QColor(), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isDarkColor(c.colour), c.dark) << hexRGBString(c.colour).toStdString();
    }
}
