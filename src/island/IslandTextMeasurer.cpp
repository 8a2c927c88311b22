#include "island/IslandTextMeasurer.h"

#include "skin/Fonts.h"

#include <QFontMetricsF>

#include <cmath>

namespace vq::island {

QFont IslandFont::font() const
{
    // The interface fonts' figures are of equal width already; the digits form is the same face.
    return skin::interfaceFont(size, weight);
}

double QtIslandTextMeasurer::width(const QString& text, const IslandFont& font) const
{
    if (text.isEmpty()) {
        return 0;
    }
    return std::ceil(QFontMetricsF(font.font()).horizontalAdvance(text));
}

const IslandTextMeasurer& defaultIslandTextMeasurer()
{
    static const QtIslandTextMeasurer measurer;
    return measurer;
}

} // namespace vq::island
