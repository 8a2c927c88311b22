#pragma once

#include <QFont>
#include <QString>

#include <functional>

namespace vq::shelf {

// Width of one line of text in a font, in points. Layout code takes it as a parameter so that
// tests can pin the measurement; the program measures with the fonts it draws with.
using TextMeasure = std::function<double(const QString& text, const QFont& font)>;

double measureTextWidth(const QString& text, const QFont& font);
const TextMeasure& defaultTextMeasure();

} // namespace vq::shelf
