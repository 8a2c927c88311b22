/*
 * Turns stored preferences into the content, swatch colour and vertical margin that the watermark
 * mode works with. Each function reads the store when called, writes nothing, and replaces a
 * missing or unusable value with a fallback. The overloads without a preferences argument pass on
 * the application's standard defaults, so the rules live only in the versions that take one.
 */
#include "annotations/WatermarkSettings.h"

#include "annotations/AnnotationsLog.h"
#include "annotations/WatermarkLogo.h"
#include "foundation/PirkError.h"
#include "foundation/StandardDefaults.h"

#include <cmath>

namespace vq::annotations {

WatermarkContent loadWatermarkContentFromDefaults(const platform::Preferences& preferences)
{
    // Colour and scale are filled in first because both ways out, with the logo or with the text,
    // need them.
    WatermarkContent content;
    content.color = WatermarkColor::fromHex(platform::readSetting(preferences, kWatermarkColorSetting))
                        .value_or(kDefaultWatermarkColor);
    content.scale =
        skin::kWatermarkTextScaleSetting.clamp(platform::readSetting(preferences, skin::kWatermarkTextScaleSetting));

    const QString kind = platform::readSetting(preferences, kWatermarkContentSetting);
    const QByteArray logo = platform::readSetting(preferences, kWatermarkLogoSetting);
    // Only the exact kind "text" rules the logo out; under any other kind a stored logo wins and
    // the text stays empty.
    if (kind != QLatin1String("text") && !logo.isEmpty()) {
        try {
            // If decoding throws, the assignment never happens: the logo stays null, hasLogo() is
            // false and the label below is used.
            content.logo = decodeWatermarkLogo(logo);
            return content;
        } catch (const foundation::PirkError& error) {
            qCWarning(lcAnnotations) << "stored watermark logo unreadable, using the text:" << error.message();
        }
    }
    // Trimming comes before the empty check, so a label of nothing but spaces also gives the
    // default text.
    const QString label = platform::readSetting(preferences, kWatermarkLabelSetting).trimmed();
    content.text = label.isEmpty() ? kWatermarkLabelSetting.defaultValue : label;
    return content;
}

WatermarkContent loadWatermarkContentFromDefaults()
{
    return loadWatermarkContentFromDefaults(foundation::standardDefaults());
}

WatermarkColor watermarkSwatchColor(const std::optional<WatermarkDraft>& draft,
                                    const platform::Preferences& preferences)
{
    if (draft) {
        return draft->content.color;
    }
    return WatermarkColor::fromHex(platform::readSetting(preferences, kWatermarkColorSetting))
        .value_or(kDefaultWatermarkColor);
}

WatermarkColor watermarkSwatchColor(const std::optional<WatermarkDraft>& draft)
{
    return watermarkSwatchColor(draft, foundation::standardDefaults());
}

double watermarkMarginYRatio(const platform::Preferences& preferences)
{
    // Not a number stands for "nothing usable stored". Reading through the setting would return
    // its default 0.04 and hide that case, so the horizontal margin would never be used. A stored
    // 0.4 is clamped to 0.25.
    const double stored = preferences.doubleValue(kWatermarkMarginYSetting.key, std::nan(""));
    if (std::isfinite(stored)) {
        return kWatermarkMarginYSetting.clamp(stored);
    }
    return platform::readSetting(preferences, skin::kWatermarkMarginSetting);
}

double watermarkMarginYRatio()
{
    return watermarkMarginYRatio(foundation::standardDefaults());
}

} // namespace vq::annotations
