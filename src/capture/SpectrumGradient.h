#pragma once

#include <QColor>
#include <QList>

namespace vq::capture {

// The nine-colour ring of the overlay, the marquee and the scrolling frame (first colour repeated
// last so a conic gradient closes smoothly).
const QList<QColor>& spectrumGradientColors();
const QList<double>& spectrumGradientLocations();

} // namespace vq::capture
