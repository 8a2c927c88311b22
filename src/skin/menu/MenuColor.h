#pragma once

#include <QColor>

namespace vq::skin {

// An sRGB colour from 0-255 components and an alpha, as the menu's drawing states its colours.
inline QColor menuColor(int red, int green, int blue, double alpha = 1.0)
{
    QColor colour(red, green, blue);
    colour.setAlphaF(alpha);
    return colour;
}

} // namespace vq::skin
