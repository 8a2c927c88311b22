#pragma once

#include "inspection/SampleColor.h"

#include <QString>
#include <QtGlobal>

namespace vq::island {

using vq::inspection::SampleColor;

// The automatic-scroll speeds of a scrolling capture: 0.5x, 1x, 2x and 4x.
enum class ScrollAutoSpeed : quint8 { half = 0, normal = 1, twice = 2, fourTimes = 3 };
inline constexpr ScrollAutoSpeed kScrollAutoSpeeds[] = {ScrollAutoSpeed::half, ScrollAutoSpeed::normal,
                                                        ScrollAutoSpeed::twice, ScrollAutoSpeed::fourTimes};
QString scrollSpeedLabel(ScrollAutoSpeed speed);

} // namespace vq::island
