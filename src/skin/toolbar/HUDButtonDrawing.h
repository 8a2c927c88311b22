#pragma once

#include <QColor>
#include <QPointF>

class QPainter;

namespace vq::skin {

class HUDButton;

// Draws a toolbar button: its rounded background and border for the current state, then its
// content (icon, swatch, letter chip, mask label, slider or stepper), all for the dark toolbar.
void drawHUDButton(QPainter& painter, const HUDButton& button);

// The round colour swatch, 12.5 points across; a transparent colour shows a checkerboard.
// opacity scales every alpha (0.45 for a disabled button).
void drawColorSwatch(QPainter& painter, const QColor& colour, QPointF centre, double opacity);

// The minus or plus sign of the stepper, centred in the 26-point part that starts at leftX.
void drawStepperGlyph(QPainter& painter, bool plus, bool usable, double leftX, double height, double opacity);

} // namespace vq::skin
