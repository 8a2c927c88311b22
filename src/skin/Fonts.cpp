/*
 * Derives fonts from the application's own, with a whole pixel size of at least 1 and an absolute
 * letter spacing.
 */
#include "skin/Fonts.h"

#include <QGuiApplication>

#include <cmath>

namespace vq::skin {

QFont interfaceFont(double points, QFont::Weight weight, double kerning)
{
    QFont font = QGuiApplication::font();
    font.setPixelSize(std::max(1, int(std::lround(points))));
    font.setWeight(weight);
    font.setKerning(true);
    return withKerning(font, kerning);
}

QFont withKerning(QFont font, double kerning)
{
    font.setLetterSpacing(QFont::AbsoluteSpacing, kerning);
    return font;
}

double roundToHalfPoint(double points)
{
    // 11.3 doubles to 22.6, rounds to 23 and halves to 11.5.
    return std::round(points * 2.0) / 2.0;
}

} // namespace vq::skin
