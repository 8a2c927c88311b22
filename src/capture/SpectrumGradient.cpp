/*
 * Holds the spectrum's colours and their positions as two parallel lists, built on first use and
 * then shared by reference.
 */
#include "capture/SpectrumGradient.h"

namespace vq::capture {

const QList<QColor>& spectrumGradientColors()
{
    static const QList<QColor> colors{QColor(0x2E, 0xC4, 0xB6), QColor(0x9E, 0xEC, 0xF8), QColor(0x3F, 0x64, 0xE8),
                                      QColor(0xA3, 0x5E, 0xE8), QColor(0xF4, 0x84, 0xC6), QColor(0xE8, 0x5C, 0x36),
                                      QColor(0xF5, 0xBC, 0x5C), QColor(0xFA, 0xE6, 0xB8), QColor(0x2E, 0xC4, 0xB6)};
    return colors;
}

const QList<double>& spectrumGradientLocations()
{
    // Ascending, one entry for each colour: marqueeRingStops indexes both lists together, so
    // change them in step.
    static const QList<double> locations{0, 0.12, 0.28, 0.46, 0.60, 0.74, 0.86, 0.94, 1};
    return locations;
}

} // namespace vq::capture
