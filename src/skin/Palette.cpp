/*
 * Supplies the program's named colours and the colour lists and gradient stops built from them.
 * Named colours and the plain lists are created at their first use and handed out as references to
 * shared constants. The two gradient functions build new stops at each call, because the opacity
 * is the caller's choice.
 */
#include "skin/Palette.h"

#include <algorithm>

namespace vq::skin {

QColor makeSRGBColor(double red, double green, double blue)
{
    return QColor::fromRgbF(float(red), float(green), float(blue), 1.0f);
}

QColor rgbColor(unsigned rgb, double alpha)
{
    // The top byte of a QRgb is alpha, so rgb is read as 0xRRGGBB: 0x14161B gives red 20, green 22
    // and blue 27. The opacity then comes from the alpha argument alone.
    QColor colour(QRgb(0xFF000000u | rgb));
    colour.setAlphaF(float(alpha));
    return colour;
}

namespace {
QColor byte(int red, int green, int blue)
{
    return makeSRGBColor(red / 255.0, green / 255.0, blue / 255.0);
}
} // namespace

// Defines one accessor per colour. The function-local static is built on the first call, so static
// data in other source files can use a colour whatever the order of initialisation, and the
// reference stays valid afterwards.
#define VQ_PALETTE(name, r, g, b)                                                                                      \
    const QColor& name()                                                                                               \
    {                                                                                                                  \
        static const QColor colour = byte(r, g, b);                                                                    \
        return colour;                                                                                                 \
    }

VQ_PALETTE(paletteGraphite, 0x26, 0x27, 0x2C)
VQ_PALETTE(paletteCharcoal, 0x1E, 0x1E, 0x22)
VQ_PALETTE(paletteSlate, 0x20, 0x21, 0x26)
VQ_PALETTE(paletteAccentBlue, 0x0A, 0x84, 0xFF)
VQ_PALETTE(paletteDeepBlue, 0x00, 0x71, 0xE3)
VQ_PALETTE(paletteAlertRed, 0xFF, 0x45, 0x3A)
VQ_PALETTE(paletteAmber, 0xF5, 0xBC, 0x5C)
VQ_PALETTE(paletteLightAmber, 0xF7, 0xC6, 0x76)
VQ_PALETTE(paletteOrange, 0xE8, 0x5C, 0x36)
VQ_PALETTE(paletteDeepOrange, 0xD8, 0x4E, 0x32)
VQ_PALETTE(paletteMagenta, 0xC4, 0x48, 0x80)
VQ_PALETTE(paletteAubergine, 0x40, 0x2E, 0x38)
VQ_PALETTE(paletteCream, 0xFF, 0xF9, 0xF3)
VQ_PALETTE(paletteTeal, 0x2E, 0xC4, 0xB6)
VQ_PALETTE(paletteBlue, 0x3F, 0x64, 0xE8)
VQ_PALETTE(palettePurple, 0x88, 0x5C, 0xE0)
VQ_PALETTE(paletteMist, 0xF2, 0xF4, 0xFA)
VQ_PALETTE(paletteSilver, 0xD6, 0xDA, 0xE2)
VQ_PALETTE(paletteInk, 0x14, 0x16, 0x1C)

#undef VQ_PALETTE

const QList<QColor>& brandGradientColors()
{
    // These ten colours pair by index with the ten stops of brandGradientLocations, so both lists
    // must change together. Amber stands at both ends, which lets the gradient finish on the
    // colour it began with.
    static const QList<QColor> colours{
        paletteAmber(),         byte(0xF6, 0xA6, 0x54), palettePurple(),  paletteBlue(),   paletteTeal(),
        byte(0x2C, 0x9E, 0xC4), byte(0x5C, 0x46, 0xBA), paletteMagenta(), paletteOrange(), paletteAmber()};
    return colours;
}

const QList<double>& brandGradientLocations()
{
    // Stops rise from 0 to 1; magenta, the eighth colour, sits at 0.82.
    static const QList<double> stops{0, 0.09, 0.2, 0.32, 0.48, 0.6, 0.72, 0.82, 0.91, 1};
    return stops;
}

const QList<QColor>& actionRingColors()
{
    // Teal is repeated at the end so that a ring closes without a visible seam.
    static const QList<QColor> colours{paletteTeal(),   paletteBlue(),  palettePurple(),
                                       paletteOrange(), paletteAmber(), paletteTeal()};
    return colours;
}

QGradientStops tealBlueVioletGradient(double alpha)
{
    const QColor colours[] = {byte(30, 179, 184), byte(67, 108, 240), byte(139, 91, 230)};
    const double locations[] = {0, 0.5, 1};
    QGradientStops stops;
    // The count must match both arrays, which are paired by index.
    for (int i = 0; i < 3; ++i) {
        QColor colour = colours[i];
        // An opacity outside 0...1 is brought to the nearer end, so 1.3 counts as 1.
        colour.setAlphaF(float(std::clamp(alpha, 0.0, 1.0)));
        stops.append({locations[i], colour});
    }
    return stops;
}

QGradientStops brandGradient(double alpha)
{
    const QColor colours[] = {paletteTeal(), paletteBlue(), palettePurple(), paletteOrange(), paletteAmber()};
    const double locations[] = {0, 0.26, 0.52, 0.78, 1};
    QGradientStops stops;
    for (int i = 0; i < 5; ++i) {
        // A copy takes the opacity, so the shared palette colours stay opaque.
        QColor colour = colours[i];
        // The opacity is passed on as given, so callers keep it within 0...1.
        colour.setAlphaF(float(alpha));
        stops.append({locations[i], colour});
    }
    return stops;
}

} // namespace vq::skin
