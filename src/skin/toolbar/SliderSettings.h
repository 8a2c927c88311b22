#pragma once

#include "platform/Setting.h"

#include <QStringList>

namespace vq::skin {

// The stored starting values of the toolbar sliders; the watermark and stitching features read
// the same settings through the readers below.
inline const platform::Setting<double> kWatermarkMarginSetting{"wmMargin", 0.04, 0.005, 0.25};
inline const platform::Setting<double> kWatermarkTextScaleSetting{"wmTextScale", 1.0, 0.4, 10.0};
inline const platform::Setting<int> kStitchGapSetting{"vorQuell.stitchGapPx", 10, 0, 80};
inline const platform::Setting<int> kStitchBorderSetting{"vorQuell.stitchBorderPx", 0, 0, 120};

inline QStringList sliderResetKeys()
{
    return {kWatermarkMarginSetting.key, kWatermarkTextScaleSetting.key, kStitchGapSetting.key,
            kStitchBorderSetting.key};
}

// Read from the standard defaults at each call.
double watermarkMarginSetting();
double watermarkTextScaleSetting();
int stitchGapSetting();
int stitchBorderSetting();

// The starting value of a slider button: its setting, or 1.0 for any other identifier.
double initialSliderValue(const QString& identifier);

} // namespace vq::skin
