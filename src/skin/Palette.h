#pragma once

#include <QColor>
#include <QGradientStops>
#include <QList>

namespace vq::skin {

// An opaque sRGB colour from components in 0...1.
QColor makeSRGBColor(double red, double green, double blue);

// An sRGB colour from 0xRRGGBB and an alpha in 0...1, as drawing code states its colours.
QColor rgbColor(unsigned rgb, double alpha = 1.0);

// The named colours of the interface; process-wide constants made on first use.
const QColor& paletteGraphite(); // #26272C
const QColor& paletteCharcoal(); // #1E1E22
const QColor& paletteSlate(); // #202126
const QColor& paletteAccentBlue(); // #0A84FF, the accent
const QColor& paletteDeepBlue(); // #0071E3
const QColor& paletteAlertRed(); // #FF453A, failures and recording
const QColor& paletteAmber(); // #F5BC5C
const QColor& paletteLightAmber(); // #F7C676
const QColor& paletteOrange(); // #E85C36
const QColor& paletteDeepOrange(); // #D84E32
const QColor& paletteMagenta(); // #C44880
const QColor& paletteAubergine(); // #402E38
const QColor& paletteCream(); // #FFF9F3
const QColor& paletteTeal(); // #2EC4B6
const QColor& paletteBlue(); // #3F64E8
const QColor& palettePurple(); // #885CE0
const QColor& paletteMist(); // #F2F4FA
const QColor& paletteSilver(); // #D6DAE2
const QColor& paletteInk(); // #14161C

// The ten colours and stops of the conic brand rings (the first colour closes the circle).
const QList<QColor>& brandGradientColors();
const QList<double>& brandGradientLocations();
// Six colours of the action ring; first and last are equal so a conic ring shows no join.
const QList<QColor>& actionRingColors();

// The five-colour brand gradient (teal, blue, purple, orange, amber) with every colour at the
// given alpha; callers put the stops on the gradient shape they need.
QGradientStops brandGradient(double alpha);
// Teal through blue to violet: (30,179,184) (67,108,240) (139,91,230) at 0, 0.5 and 1, every colour
// at the given alpha. The shelf's grip, counters and stack badges and the stitch reorder pill.
QGradientStops tealBlueVioletGradient(double alpha);

} // namespace vq::skin
