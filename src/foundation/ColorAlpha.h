#pragma once

#include <QColor>

namespace vq::foundation {

// The colour at the given alpha (clamped to 0...1), whatever alpha it had.
QColor withAlpha(QColor colour, double alpha);

// The colour with its own alpha multiplied by factor (clamped to 0...1): a translucent colour
// stays proportionally fainter than an opaque one.
QColor withAlphaScaled(const QColor& colour, double factor);

} // namespace vq::foundation
