#pragma once

#include "annotations/WatermarkTypes.h"

#include <QString>

namespace vq::test {

// A text watermark in the default colour, as the tests and the gallery draw it.
inline WatermarkMark textMark(const QString& text, WatermarkPosition position, double scale = 1)
{
    WatermarkMark mark;
    mark.content.text = text;
    mark.content.color = kDefaultWatermarkColor;
    mark.content.scale = scale;
    mark.position = position;
    return mark;
}

} // namespace vq::test
