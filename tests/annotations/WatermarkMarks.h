#pragma once

#include "annotations/WatermarkTypes.h"

#include <QString>

namespace vq::test {

// A text watermark in the default colour, as the tests and the gallery draw it.
inline annotations::WatermarkMark textMark(const QString& text, annotations::WatermarkPosition position,
                                           double scale = 1)
{
    annotations::WatermarkMark mark;
    mark.content.text = text;
    mark.content.color = annotations::kDefaultWatermarkColor;
    mark.content.scale = scale;
    mark.position = position;
    return mark;
}

} // namespace vq::test
