/*
 * Reads the stored slider values from the standard defaults and picks the right one for a button
 * identifier. Nothing is cached here, so a changed setting is picked up by the next call.
 */
#include "skin/toolbar/SliderSettings.h"

#include "foundation/StandardDefaults.h"

namespace vq::skin {

double watermarkMarginSetting()
{
    return platform::readSetting(foundation::standardDefaults(), kWatermarkMarginSetting);
}

double watermarkTextScaleSetting()
{
    return platform::readSetting(foundation::standardDefaults(), kWatermarkTextScaleSetting);
}

int stitchGapSetting()
{
    return platform::readSetting(foundation::standardDefaults(), kStitchGapSetting);
}

int stitchBorderSetting()
{
    return platform::readSetting(foundation::standardDefaults(), kStitchBorderSetting);
}

double initialSliderValue(const QString& identifier)
{
    if (identifier == QLatin1String("wmMargin")) {
        return watermarkMarginSetting();
    }
    // The button identifier is not the storage key here: wmSize is stored under wmTextScale.
    if (identifier == QLatin1String("wmSize")) {
        return watermarkTextScaleSetting();
    }
    if (identifier == QLatin1String("stitchGap")) {
        return stitchGapSetting();
    }
    if (identifier == QLatin1String("stitchBorder")) {
        return stitchBorderSetting();
    }
    return 1.0;
}

} // namespace vq::skin
