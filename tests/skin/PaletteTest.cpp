/*
 * Holds the skin palette to exact values: single colours by ARGB value or hex name, the two cyclic
 * colour lists by length, matching ends and picked entries, and the translucent gradient by its
 * stops.
 */
#include "skin/Palette.h"

#include <gtest/gtest.h>

using namespace vq::skin;

TEST(Palette, NamedColoursAreOpaqueAndExact)
{
    EXPECT_EQ(paletteAccentBlue().rgba(), 0xFF0A84FFu);
    EXPECT_EQ(paletteAlertRed().rgba(), 0xFFFF453Au);
    EXPECT_EQ(paletteCharcoal().rgba(), 0xFF1E1E22u);
    EXPECT_EQ(paletteInk().rgba(), 0xFF14161Cu);
    EXPECT_EQ(paletteMist().rgba(), 0xFFF2F4FAu);
    EXPECT_EQ(paletteGraphite().name(), "#26272c");
    // Equal addresses mean the accessor hands out a reference to one lasting object rather than a
    // new colour per call.
    EXPECT_EQ(&paletteTeal(), &paletteTeal());
}

TEST(Palette, BrandListsCloseTheirCircles)
{
    ASSERT_EQ(brandGradientColors().size(), 10);
    ASSERT_EQ(brandGradientLocations().size(), 10);
    EXPECT_EQ(brandGradientColors().first(), brandGradientColors().last());
    EXPECT_EQ(brandGradientColors()[1].name(), "#f6a654");
    EXPECT_EQ(brandGradientColors()[5].name(), "#2c9ec4");
    EXPECT_EQ(brandGradientColors()[6].name(), "#5c46ba");
    EXPECT_DOUBLE_EQ(brandGradientLocations()[3], 0.32);
    ASSERT_EQ(actionRingColors().size(), 6);
    EXPECT_EQ(actionRingColors().first(), actionRingColors().last());
    EXPECT_EQ(actionRingColors()[3], paletteOrange());
}

TEST(Palette, BrandGradientCarriesTheAlphaOnEveryStop)
{
    const QGradientStops stops = brandGradient(0.4);
    ASSERT_EQ(stops.size(), 5);
    EXPECT_DOUBLE_EQ(stops[1].first, 0.26);
    // rgb() leaves the alpha out, so the hues compare equal although the stop is translucent.
    EXPECT_EQ(stops[2].second.rgb(), palettePurple().rgb());
    for (const auto& stop : stops) {
        // The tolerance is below one 8-bit alpha step, 1/255 or about 0.0039.
        EXPECT_NEAR(stop.second.alphaF(), 0.4, 0.003);
    }
}
