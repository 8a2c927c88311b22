/*
 * Pins down how a note's text size and colour are worked out, cycled, named and stored. Sizes come
 * from a base taken from the image, times a user scale, then limited by bounds and by what fits
 * the image's height; the stepping tests run the same rules backwards to turn a size into a scale
 * again. The settings tests write through the save functions and read back through the preference
 * keys, so key names and stored formats are fixed here too. Tables of worked cases carry most of
 * the size rules, while the UI language is global state that the last test changes and must put
 * back.
 */
#include "AnnotationsTestSupport.h"

#include "annotations/NoteFontSize.h"
#include "annotations/NotePresets.h"
#include "annotations/NoteSettings.h"
#include "foundation/HexColor.h"
#include "foundation/Localized.h"
#include "platform/Preferences.h"

#include <cmath>
#include <limits>

using namespace vq;
using namespace vq::annotations;
using vq::test::makeNote;

class NoteSizeAndColour : public vq::test::AnnotationsTest {};

// The base is 5% of the shorter side, kept within 14 to 64: 1000x800 gives 40, 749x1000 gives
// 37.45, 100x100 gives 5 and so 14. Scaled sizes are rounded to whole pixels, but a scale of 1
// returns the base untouched, which is why 37.45 survives.
TEST_F(NoteSizeAndColour, DefaultFontSize)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double width, height, scale, expected;
    };
    const Case cases[] = {
        {100, 100, 1, 14}, // base raised to 14
        {100, 100, 0.45, 10}, // round(6.3) loses to the minimum 10
        {4000, 3000, 2.2, 140}, // round(140.8) = 141, capped at 140
        {749, 1000, 1, 37.45}, // scale 1 is the base itself, unrounded
        {749, 1000, 1.0005, 37.45}, // within 0.001 of 1
        {749, 1000, 1.3, 49}, // round(48.685)
        {1000, 800, 2.2, 88},
        {5000, 5000, 0.1, 14}, // scale clamped to 0.22: round(14.08); minimum round(0.22 x 64) = 14
        {1000, 800, nan, 40}, // a non-finite scale counts as 1 (rounded)
        {1000, 60, 2.2, 18}, // the bubble's fit: floor(40 / 2.2)
        {20, 20, 2, 10}, // a maximum below 10 is raised to 10
        {10000, 10000, 5, 140}, // base 64, scale 2.6: 166 capped
    };
    for (const Case& c : cases) {
        // Compares with a tolerance of a few units in the last place, so a fractional base such as
        // 37.45 need not match bit for bit.
        EXPECT_DOUBLE_EQ(noteFontSize(c.width, c.height, c.scale), c.expected)
            << c.width << "x" << c.height << " at " << c.scale;
    }
}

TEST_F(NoteSizeAndColour, SizeSteps)
{
    struct Case {
        double current;
        int direction;
        double width, height, expected;
    };
    const Case cases[] = {
        {40, +1, 1000, 800, 46}, // base 40: step round(5.6) = 6
        {40, -1, 1000, 800, 34},   {10, -1, 1000, 800, 10}, // never below max(10, round(8.8))
        {100, +1, 1000, 800, 104}, // at most round(2.6 x 40)
        {17, +1, 1000, 60, 18}, // the fit limit floor(40 / 2.2) wins over round(2.6 x 14)
        {14, +1, 1000, 60, 16},    {18, +1, 1000, 60, 18},
        {3, +1, 1000, 800, 10}, // step at least 2, then the minimum
        {30, +1, 0, 0, 10}, // no canvas: always 10
        {30, -1, 0, 0, 10},        {64, -1, 5000, 5000, 55}, // base 64: round(8.96) = 9; minimum 14
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(steppedNoteFontSize(c.current, c.direction, c.width, c.height), c.expected)
            << c.current << " step " << c.direction << " on " << c.width << "x" << c.height;
    }
    // The inverse divides by the base of 40: 46 / 40 = 1.15 and 34 / 40 = 0.85. 400 / 40 = 10 is
    // cut to the largest scale, 2.6.
    EXPECT_DOUBLE_EQ(noteFontScaleForSize(46, 1000, 800), 1.15);
    EXPECT_DOUBLE_EQ(noteFontScaleForSize(34, 1000, 800), 0.85);
    EXPECT_DOUBLE_EQ(noteFontScaleForSize(400, 1000, 800), 2.6);
}

TEST_F(NoteSizeAndColour, TooTallNotesShrinkInStepsOfTwo)
{
    // A low image: a two-line note at 30 pixels does not fit 80 - 6.
    const NoteAnnotation note = makeNote("first line\nsecond line", {10, 10}, 30);
    EXPECT_TRUE(noteTooTallForImage(note, 1000, 80));
    const NoteAnnotation shrunk = shrunkToFit(note, 1000, 80);
    EXPECT_FALSE(noteTooTallForImage(shrunk, 1000, 80));
    // The size may only have dropped by whole steps of 2 from 30.
    EXPECT_EQ(std::fmod(30 - shrunk.fontSize, 2.0), 0);
    // One step larger must still be too tall, which proves that shrinking stopped at the first
    // size that fits and did not go further than needed.
    EXPECT_TRUE(noteTooTallForImage(makeNote(note.text, {}, shrunk.fontSize + 2), 1000, 80));
    // The shrunk note must store the corner at which its body is really placed on this image, so
    // the two cannot disagree after the size changes.
    EXPECT_EQ(shrunk.origin, shrunk.bodyRect(QSizeF(1000, 80)).topLeft());
    // Too low for any size: stops at or below 10, still too tall. Images of 16 or less never refuse.
    EXPECT_LE(shrunkToFit(note, 1000, 30).fontSize, 10);
    EXPECT_FALSE(noteTooTallForImage(note, 1000, 16));
}

TEST_F(NoteSizeAndColour, PresetsAndNames)
{
    QStringList sizes;
    for (const auto& preset : noteFontSizePresets()) {
        sizes << QStringLiteral("%1 %2").arg(preset.name).arg(preset.scale);
    }
    // Order, names and scales are all compared. Qt formats the doubles in their shortest form
    // here, so a scale of 1.0 reads "1".
    EXPECT_EQ(sizes, QStringList({"极小 0.45", "小 0.72", "标准 1", "大 1.3", "特大 1.7", "超大 2.2"}));

    QStringList dark;
    for (const auto& preset : noteTextColorPresets()) {
        // The hex text is kept beside the colour, so the two could drift apart; the match includes
        // upper case and the leading #.
        EXPECT_EQ(foundation::hexRGBString(preset.colour), preset.hex);
        if (foundation::isDarkColor(preset.colour)) {
            dark << preset.name;
        }
    }
    EXPECT_EQ(dark, QStringList({"炭黑"})); // every other text colour gets the dark bubble

    EXPECT_EQ(noteTextColorName(QColor(0xFF, 0x6B, 0x6B)), "珊瑚红");
    // Without a matching preset the name falls back to the hex value, with each channel padded to
    // two digits.
    EXPECT_EQ(noteTextColorName(QColor(1, 2, 3)), "#010203");

    // Cycling: the next preset, wrapping; a colour that is none of them goes to white.
    EXPECT_EQ(foundation::hexRGBString(nextNoteTextColor(Qt::white)), "#FFE066");
    // Charcoal is the last preset, so this is the wrapping case; white is the first.
    EXPECT_EQ(foundation::hexRGBString(nextNoteTextColor(QColor(0x1C, 0x1E, 0x22))), "#FFFFFF");
    EXPECT_EQ(foundation::hexRGBString(nextNoteTextColor(QColor(1, 2, 3))), "#FFFFFF");
}

TEST_F(NoteSizeAndColour, SettingsAreRemovedAtTheirDefaults)
{
    platform::MemoryPreferences preferences;
    saveNoteFontScale(preferences, 1.3);
    EXPECT_DOUBLE_EQ(preferences.value("noteFontScale")->toDouble(), 1.3);
    // Near enough to 1 to count as the default. The 1.3 saved above must disappear, so this checks
    // removal and not just a skipped write.
    saveNoteFontScale(preferences, 1.004);
    EXPECT_FALSE(preferences.contains("noteFontScale"));
    // Clamped on saving, and it also leaves a stored value for the infinity case below to remove.
    saveNoteFontScale(preferences, 9);
    EXPECT_DOUBLE_EQ(preferences.value("noteFontScale")->toDouble(), 2.6);
    saveNoteFontScale(preferences, std::numeric_limits<double>::infinity());
    EXPECT_FALSE(preferences.contains("noteFontScale"));

    saveNoteTextColor(QColor(0xFF, 0xE0, 0x66), preferences);
    EXPECT_EQ(preferences.value("noteTextColor")->toString(), "#FFE066");
    EXPECT_EQ(foundation::hexRGBString(readNoteTextColor(preferences)), "#FFE066");
    saveNoteTextColor(Qt::white, preferences);
    EXPECT_FALSE(preferences.contains("noteTextColor"));
}

TEST_F(NoteSizeAndColour, StoredSettingsAreReadTolerantly)
{
    struct Case {
        QVariant stored;
        double scale;
    };
    const Case cases[] = {
        {QVariant(), 1},
        {QVariant(1.5), 1.5},
        {QVariant(0.1), 0.22},
        {QVariant(7.0), 2.6},
        {QVariant(0.01), 1}, // 0.01 and below count as unusable
        {QVariant(-3.0), 1},
        {QVariant(std::numeric_limits<double>::quiet_NaN()), 1},
        {QVariant(QStringLiteral("big")), 1},
        {QVariant(QByteArray("\x01")), 1},
    };
    for (const Case& c : cases) {
        platform::MemoryPreferences preferences;
        // An invalid QVariant stands for a key that was never written, so nothing is stored and
        // the reader meets an absent key.
        if (c.stored.isValid()) {
            preferences.setValue("noteFontScale", c.stored);
        }
        EXPECT_DOUBLE_EQ(readNoteFontScale(preferences), c.scale) << c.stored.toString().toStdString();
    }
    // Five hex digits, a number, and bytes without a #: each must read as the default white.
    for (const QVariant& garbage :
         {QVariant(QStringLiteral("#12345")), QVariant(42.0), QVariant(QByteArray("ff0000"))}) {
        platform::MemoryPreferences preferences;
        preferences.setValue("noteTextColor", garbage);
        EXPECT_EQ(foundation::hexRGBString(readNoteTextColor(preferences)), "#FFFFFF")
            << garbage.toString().toStdString();
    }
}

TEST_F(NoteSizeAndColour, EnglishTitlesShip)
{
    // Titles are looked up when asked for, so the language has to be set before the loops below.
    foundation::overrideUILanguagesForTesting(QStringList{"en-GB"});
    QStringList untranslated;
    for (const auto& preset : noteFontSizePresets()) {
        // The Chinese name doubles as the fallback title, so an equal title means the English text
        // was not found. Misses are collected so that one failure lists them all.
        if (preset.title() == preset.name) {
            untranslated << preset.name;
        }
    }
    for (const auto& preset : noteTextColorPresets()) {
        if (preset.title() == preset.name) {
            untranslated << preset.name;
        }
    }
    if (notePlaceholderText() == QStringLiteral("输入说明…")) {
        untranslated << notePlaceholderText();
    }
    EXPECT_EQ(noteTextColorName(QColor(0x1C, 0x1E, 0x22)), "Charcoal");
    // The override outlives this test's scope; left in place, it would break tests run later in
    // the same process that expect Chinese names, such as PresetsAndNames.
    foundation::overrideUILanguagesForTesting(std::nullopt);
    EXPECT_TRUE(untranslated.isEmpty()) << untranslated.join(", ").toStdString();
}
