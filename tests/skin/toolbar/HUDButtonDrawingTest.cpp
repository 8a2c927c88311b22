#include "foundation/MemoryRelief.h"
#include "skin/HUDIconCache.h"
#include "skin/Palette.h"
#include "skin/toolbar/HUDButton.h"
#include "skin/toolbar/HUDButtonDrawing.h"
#include "skin/toolbar/HUDIcon.h"
#include "skin/toolbar/SliderValueMap.h"
#include "skin/toolbar/SymbolRegistry.h"

#include "SkinTestSupport.h"
#include "ToolbarTestSupport.h"

#include <QPainter>

using namespace vq;
using namespace vq::skin;
using namespace vq::test;

namespace {

const QColor kCharcoal = paletteCharcoal();

QImage draw(HUDButton& button)
{
    return renderOver(button, kCharcoal);
}

QColor at(const QImage& image, double x, double y)
{
    return image.pixelColor(int(x), int(y));
}

// How far a pixel is lifted above the charcoal backdrop (white drawn at some alpha).
int lift(const QImage& image, double x, double y)
{
    return at(image, x, y).green() - kCharcoal.green();
}

// The brightest lift within a rectangle.
int peakLift(const QImage& image, const QRect& rect)
{
    int peak = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            peak = std::max(peak, image.pixelColor(x, y).green() - kCharcoal.green());
        }
    }
    return peak;
}

} // namespace

using HUDButtonDrawing = ToolbarTest;

TEST_F(HUDButtonDrawing, DisabledIconsAndLabelsAreDimmed)
{
    HUDButton copy("copy");
    const int enabled = peakLift(draw(copy), QRect(11, 11, 18, 18));
    copy.setEnabled(false);
    const int disabled = peakLift(draw(copy), QRect(11, 11, 18, 18));
    ASSERT_GT(enabled, 180);
    EXPECT_NEAR(double(disabled) / enabled, 0.45, 0.04);

    // Mask labels take fixed alphas: 0.96 active, 0.64 idle, 0.38 disabled.
    HUDButton mask("maskBlack");
    const QRect label(23, 0, 65 - 27, 32);
    const int white = 255 - kCharcoal.green();
    mask.setActive(true);
    const int active = peakLift(draw(mask), label);
    mask.setActive(false);
    const int idle = peakLift(draw(mask), label);
    mask.setEnabled(false);
    const int dim = peakLift(draw(mask), label);
    EXPECT_NEAR(idle, 0.64 * white, 12);
    EXPECT_NEAR(dim, 0.38 * white, 12);
    EXPECT_GT(active, idle + 40); // glyph edges never quite reach the full alpha
}

TEST_F(HUDButtonDrawing, BackgroundFollowsTheState)
{
    HUDButton arrow("arrow");
    EXPECT_EQ(lift(draw(arrow), 4, 20), 0); // idle: no background
    arrow.setActive(true);
    const QImage active = draw(arrow);
    const int white = 255 - kCharcoal.green();
    EXPECT_NEAR(lift(active, 6, 20), 0.22 * white, 3);
    EXPECT_NEAR(lift(active, 0, 20), 0.28 * white + 0.72 * 0.22 * white, 8); // the border
    EXPECT_EQ(at(active, 0, 0).alpha(), kCharcoal.alpha());
    EXPECT_EQ(lift(active, 0, 0), 0); // rounded corner stays outside
}

TEST_F(HUDButtonDrawing, StitchingColourSwatches)
{
    HUDButton swatch("stitchColor");
    swatch.setSwatchColor(Qt::transparent, HUDButton::SwatchField::ink);
    const QImage checker = draw(swatch);
    // The checkerboard: light at top-left and bottom-right, dark at the other two.
    EXPECT_GT(at(checker, 17.5, 17.5).green(), 200);
    EXPECT_GT(at(checker, 22.5, 22.5).green(), 200);
    EXPECT_LT(at(checker, 22.5, 17.5).green(), 140);
    EXPECT_LT(at(checker, 17.5, 22.5).green(), 140);

    swatch.setSwatchColor(Qt::white, HUDButton::SwatchField::ink);
    const QImage white = draw(swatch);
    EXPECT_TRUE(near(at(white, 20, 20), Qt::white, 2));
    EXPECT_TRUE(near(at(white, 17.5, 22.5), Qt::white, 2));
    EXPECT_EQ(lift(white, 20, 11), 0); // 12.5 across, nothing beyond

    swatch.setSwatchColor(paletteAccentBlue(), HUDButton::SwatchField::ink);
    EXPECT_TRUE(near(at(draw(swatch), 20, 20), paletteAccentBlue(), 2));
}

TEST_F(HUDButtonDrawing, LetterChipContrastsWithItsInk)
{
    HUDButton chip("noteColor");
    // The chip is 24 x 22 centred: x 8...32, y 9...31. Sample a corner area away from the letter.
    chip.setSwatchColor(QColor(20, 20, 24), HUDButton::SwatchField::ink);
    EXPECT_GT(at(draw(chip), 11, 28).green(), 200); // light chip behind dark ink
    chip.setSwatchColor(QColor(255, 214, 10), HUDButton::SwatchField::ink);
    const QImage dark = draw(chip);
    EXPECT_NEAR(at(dark, 11, 28).green(), 48, 8); // dark chip behind light ink
    // The letter shows in the ink.
    bool inked = false;
    for (int y = 12; y < 29 && !inked; ++y) {
        for (int x = 12; x < 29 && !inked; ++x) {
            inked = near(dark.pixelColor(x, y), QColor(255, 214, 10), 10);
        }
    }
    EXPECT_TRUE(inked);
}

TEST_F(HUDButtonDrawing, StitchGapKnobAndDetentMarks)
{
    HUDButton gap("stitchGap"); // 10 by default
    const QImage image = draw(gap);
    const QRectF track = sliderTrackRect("stitchGap", gap.size());
    const double y = 20;
    const double knobX = track.left() + track.width() * 0.25;
    EXPECT_GT(lift(image, knobX, y), 200); // the white knob at a quarter of the track
    // Left of the knob the track is filled with the accent.
    EXPECT_TRUE(near(at(image, track.left() + 4, y), paletteAccentBlue(), 30));
    // Marks for 20 and 40 stand out of the plain track; between them only the track.
    const double mark20 = track.left() + track.width() * sliderPosition("stitchGap", 20);
    const double mark40 = track.left() + track.width() * sliderPosition("stitchGap", 40);
    const int plain = lift(image, (mark20 + mark40) / 2, y);
    EXPECT_GT(lift(image, mark20, y), plain + 20);
    EXPECT_GT(lift(image, mark40, y), plain + 20);
    // The value text on the right.
    EXPECT_GT(peakLift(image, QRect(int(track.right()) + 10, 12, 30, 16)), 150);
}

TEST_F(HUDButtonDrawing, WmSizeShowsItsResetMarkOnlyAwayFromTheKnob)
{
    HUDButton size("wmSize");
    const QRectF track = sliderTrackRect("wmSize", size.size());
    const double markX = track.left() + track.width() * sliderPosition("wmSize", 1.0);
    size.setSliderValue(10);
    const QImage far = draw(size);
    // The reset mark (radius 1.35, alpha 0.34 over the filled track) lightens the accent fill.
    const QColor fill = at(far, markX + 4, 20);
    EXPECT_GT(at(far, markX, 20).green(), fill.green() + 25);
    // The widest value text reads whole: the upper part of "%" (not the low dots of an "…")
    // stands at the right end of its rectangle.
    const QRect text(int(track.right()) + 10, 10, int(size.width() - 11 - track.right() - 10), 20);
    EXPECT_GT(peakLift(far, QRect(text.right() - 5, 12, 6, 5)), 120);
}

TEST_F(HUDButtonDrawing, StepperSignsAndHover)
{
    HUDButton stepper("noteSize"); // 104 x 40; minus centred at (16, 20), plus at (88, 20)
    stepper.setStepperCanIncrease(false);
    QImage image = draw(stepper);
    // A stroke centred on a pixel edge spreads over two rows at 1x, so compare peaks.
    const int minus = peakLift(image, QRect(12, 18, 2, 4)), plus = peakLift(image, QRect(84, 18, 2, 4)); // arms
    EXPECT_GT(minus, 150);
    EXPECT_NEAR(double(plus) / minus, 0.32 / 0.92, 0.08);
    EXPECT_GT(peakLift(image, QRect(86, 15, 4, 2)), plus / 2); // the plus has its vertical bar
    EXPECT_LT(peakLift(image, QRect(14, 15, 4, 2)), 20); // the minus has none

    // Hovering the unusable plus lights nothing; hovering the minus lights its part.
    mouseEnter(stepper, {95, 20});
    const int idlePlusPart = lift(draw(stepper), 96, 10);
    mouseMove(stepper, {10, 20}, Qt::NoButton);
    image = draw(stepper);
    EXPECT_GT(lift(image, 8, 10), lift(image, 96, 10) + 15);
    EXPECT_EQ(idlePlusPart, lift(image, 96, 10));
    // The middle shows "16px" when no text is set.
    EXPECT_GT(peakLift(image, QRect(40, 12, 24, 16)), 180);
}

TEST_F(HUDButtonDrawing, IdentifiersWithoutGlyphDrawNothing)
{
    for (const char* identifier : {"style", "laser"}) {
        HUDButton button(identifier);
        const QImage image = draw(button);
        EXPECT_TRUE(inkBounds(image, 0).isValid()); // sanity: the backdrop is opaque
        EXPECT_EQ(peakLift(image, image.rect()), 0) << identifier;
        EXPECT_FALSE(hudIcon(identifier));
    }
}

TEST_F(HUDButtonDrawing, IconsAreCachedAndMadeAgainAfterRelief)
{
    hudIconCache().clear();
    ASSERT_TRUE(hudIcon("arrow"));
    ASSERT_TRUE(hudIcon("copy"));
    EXPECT_EQ(hudIconCache().size(), 2);
    const QImage first = *hudIcon("copy");
    foundation::relieveMemory();
    EXPECT_TRUE(hudIconCache().isEmpty());
    const QImage again = *hudIcon("copy");
    EXPECT_EQ(first, again);
    EXPECT_EQ(again.deviceIndependentSize(), QSizeF(18, 18));
}

TEST_F(HUDButtonDrawing, EverySymbolDrawsInsideItsBox)
{
    for (const QString& name : registeredSymbols()) {
        SCOPED_TRACE(qPrintable(name));
        const QImage image = symbolImage(name, 18, Qt::white, 4);
        const QRect ink = inkBounds(image, 40);
        ASSERT_TRUE(ink.isValid());
        // Something of a size, and nothing touching the edges (a stroke cut off by the box).
        EXPECT_GE(ink.width(), 8 * 4);
        EXPECT_GE(ink.height(), 8 * 4);
        EXPECT_GT(ink.left(), 0);
        EXPECT_GT(ink.top(), 0);
        EXPECT_LT(ink.right(), image.width() - 1);
        EXPECT_LT(ink.bottom(), image.height() - 1);
    }
    EXPECT_TRUE(symbolImage("no.such.symbol", 18, Qt::white, 1).isNull());
}

TEST_F(HUDButtonDrawing, RegisteredSymbolsCanBeReplaced)
{
    registerSymbol("test.dot", [](QPainter& p, const QColor& c) { p.fillRect(QRectF(8, 8, 2, 2), c); });
    const QImage dot = symbolImage("test.dot", 18, Qt::red, 1);
    EXPECT_EQ(inkBounds(dot), QRect(8, 8, 2, 2));
    EXPECT_EQ(dot.pixelColor(8, 8), QColor(Qt::red));
}
