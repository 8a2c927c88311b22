/*
 * Turns an automatic-scroll speed into its fixed label; a value outside the four enumerators falls
 * past the switch and reads 1x.
 */
#include "island/SampleColor.h"

namespace vq::island {

QString scrollSpeedLabel(ScrollAutoSpeed speed)
{
    switch (speed) {
    case ScrollAutoSpeed::half:
        return QStringLiteral("0.5x");
    case ScrollAutoSpeed::normal:
        return QStringLiteral("1x");
    case ScrollAutoSpeed::twice:
        return QStringLiteral("2x");
    case ScrollAutoSpeed::fourTimes:
        return QStringLiteral("4x");
    }
    return QStringLiteral("1x");
}

} // namespace vq::island
