#pragma once

#include "annotations/WatermarkTypes.h"
#include "platform/Setting.h"
#include "skin/toolbar/SliderSettings.h"

#include <QStringList>

namespace vq::annotations {

// The watermark's stored settings; the editor's watermark mode writes them. "wmTextScale" and
// "wmMargin" are the toolbar sliders' settings (kWatermarkTextScaleSetting, kWatermarkMarginSetting).
inline const platform::Setting<QString> kWatermarkColorSetting{"wmColor", QStringLiteral("#4C535E")};
inline const platform::Setting<QString> kWatermarkContentSetting{"wmContent", QString()};
inline const platform::Setting<QByteArray> kWatermarkLogoSetting{"wmLogo", QByteArray()};
inline const platform::Setting<QString> kWatermarkLabelSetting{"wmLabel", QStringLiteral("Vorquell")};
inline const platform::Setting<double> kWatermarkMarginYSetting{"wmMarginY", 0.04, 0.005, 0.25};
// Written by earlier versions; only removed when the defaults are restored.
inline const QString kFormerWatermarkEnabledKey = QStringLiteral("wmEnabled");
inline const QString kFormerWatermarkFooterKey = QStringLiteral("wmFooter");

// What the reset of all settings removes (the sliders' keys are the toolbar's).
inline QStringList watermarkResetKeys()
{
    return {kWatermarkLabelSetting.key,   kWatermarkLogoSetting.key,    kWatermarkColorSetting.key,
            kWatermarkMarginYSetting.key, kWatermarkContentSetting.key, kFormerWatermarkEnabledKey,
            kFormerWatermarkFooterKey};
}

// The content the settings describe: the stored logo unless "wmContent" is exactly "text" or the
// logo does not decode, else the stored label (trimmed; "Vorquell" when empty), in the stored
// colour (unparsable gives #4C535E) at the stored size factor (0.4...10). Never fails.
WatermarkContent loadWatermarkContentFromDefaults(const platform::Preferences& preferences);
WatermarkContent loadWatermarkContentFromDefaults();

// The colour the "wmColor" button shows: the draft's text colour, else the stored colour, else
// graphite (#4C535E).
WatermarkColor watermarkSwatchColor(const std::optional<WatermarkDraft>& draft,
                                    const platform::Preferences& preferences);
WatermarkColor watermarkSwatchColor(const std::optional<WatermarkDraft>& draft);

// The vertical corner margin: the stored "wmMarginY" within 0.005...0.25, or the horizontal
// margin setting when it holds no usable number.
double watermarkMarginYRatio(const platform::Preferences& preferences);
double watermarkMarginYRatio();

} // namespace vq::annotations
