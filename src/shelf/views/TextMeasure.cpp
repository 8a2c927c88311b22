/*
 * Measures text with Qt's floating-point font metrics and shares one measurer, built on first use.
 */
#include "shelf/views/TextMeasure.h"

#include <QFontMetricsF>

namespace vq::shelf {

double measureTextWidth(const QString& text, const QFont& font)
{
    return QFontMetricsF(font).horizontalAdvance(text);
}

const TextMeasure& defaultTextMeasure()
{
    static const TextMeasure measure = &measureTextWidth;
    return measure;
}

} // namespace vq::shelf
