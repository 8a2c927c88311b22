#pragma once

#include <QFont>

namespace vq::skin {

// The one maker of interface fonts: the desktop's interface family at `points` device-independent
// pixels per em (Qt's pixel sizes are whole, so the size is rounded to the nearest pixel), in
// the given weight, with `kerning` points added after every character. Layout and drawing
// measure text with fonts made here only, so a size means the same on screen and in an image.
QFont interfaceFont(double points, QFont::Weight weight = QFont::Normal, double kerning = 0);

// The same font with another kerning.
QFont withKerning(QFont font, double kerning);

// The size of a font made by interfaceFont, in points.
inline double fontPoints(const QFont& font)
{
    return font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF();
}

// Rounds to the nearest half point, halves away from zero.
double roundToHalfPoint(double points);

} // namespace vq::skin
