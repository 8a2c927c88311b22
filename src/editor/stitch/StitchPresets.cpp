/*
 * Fixed choices for a stitched image's gap, border and background colour, and the writing of the
 * chosen values to the preferences. The preset functions build a fresh, localised list on each
 * call, and the colour naming and cycling both search that same list. Saving a colour turns it
 * into text first, while gap and border are saved as numbers limited to the range the layout
 * accepts.
 */
#include "editor/stitch/StitchPresets.h"

#include "foundation/Localized.h"
#include "platform/Preferences.h"
#include "platform/Services.h"
#include "skin/toolbar/SliderSettings.h"
#include "stitching/StitchLayout.h"

#include <algorithm>

namespace vq::editor {

QList<std::pair<QString, qint64>> stitchGapPresets()
{
    // The table holds untranslated keys, and each call translates them, so no translated title is
    // kept in static storage.
    static const std::pair<const char*, qint64> table[] = {
        {foundation::textKey("无缝"), 0},  {foundation::textKey("紧贴"), 6},  {foundation::textKey("标准"), 10},
        {foundation::textKey("适中"), 20}, {foundation::textKey("宽松"), 36}, {foundation::textKey("宽裕"), 60}};
    QList<std::pair<QString, qint64>> out;
    for (const auto& [title, px] : table) {
        out.append({foundation::localized(QString::fromUtf8(title)), px});
    }
    return out;
}

QList<std::pair<QString, qint64>> stitchBorderPresets()
{
    static const std::pair<const char*, qint64> table[] = {
        {foundation::textKey("无边框"), 0}, {foundation::textKey("窄边"), 12}, {foundation::textKey("标准"), 24},
        {foundation::textKey("适中"), 40},  {foundation::textKey("宽边"), 64}, {foundation::textKey("画框"), 96}};
    QList<std::pair<QString, qint64>> out;
    for (const auto& [title, px] : table) {
        out.append({foundation::localized(QString::fromUtf8(title)), px});
    }
    return out;
}

QList<std::pair<QString, skin::StitchBackgroundColor>> stitchColorPresets()
{
    // Two entries are easy to misread: 纯黑 is the near-black 18, 20, 24, and 透明 is told from a real
    // black by its alpha of 0.
    static const std::pair<const char*, skin::StitchBackgroundColor> table[] = {
        {foundation::textKey("纯白"), {255, 255, 255, 255}}, {foundation::textKey("浅灰"), {241, 243, 247, 255}},
        {foundation::textKey("米白"), {246, 243, 235, 255}}, {foundation::textKey("石墨灰"), {76, 83, 94, 255}},
        {foundation::textKey("纯黑"), {18, 20, 24, 255}},    {foundation::textKey("透明"), {0, 0, 0, 0}}};
    QList<std::pair<QString, skin::StitchBackgroundColor>> out;
    for (const auto& [title, colour] : table) {
        out.append({foundation::localized(QString::fromUtf8(title)), colour});
    }
    return out;
}

QString stitchColorName(const skin::StitchBackgroundColor& colour)
{
    for (const auto& [title, preset] : stitchColorPresets()) {
        if (preset == colour) {
            return title;
        }
    }
    // Two hex digits per channel with a leading zero, so 241, 243, 247 gives "#F1F3F7" and a
    // channel of 5 gives "05".
    return QStringLiteral("#%1%2%3")
        .arg(colour.red, 2, 16, QLatin1Char('0'))
        .arg(colour.green, 2, 16, QLatin1Char('0'))
        .arg(colour.blue, 2, 16, QLatin1Char('0'))
        .toUpper();
}

skin::StitchBackgroundColor nextStitchColor(const skin::StitchBackgroundColor& current)
{
    const auto presets = stitchColorPresets();
    for (qsizetype i = 0; i < presets.size(); ++i) {
        if (presets[i].second == current) {
            // The remainder wraps the last preset to the first: with six entries, index 5 leads to
            // (5 + 1) % 6 = 0.
            return presets[(i + 1) % presets.size()].second;
        }
    }
    return presets.first().second;
}

QString stitchColorText(const skin::StitchBackgroundColor& colour)
{
    // Tested before the hex form, which has no alpha: 0, 0, 0, 0 would otherwise be written as
    // "#000000", an opaque black.
    if (colour.alpha == 0) {
        return QStringLiteral("transparent");
    }
    return QStringLiteral("#%1%2%3")
        .arg(colour.red, 2, 16, QLatin1Char('0'))
        .arg(colour.green, 2, 16, QLatin1Char('0'))
        .arg(colour.blue, 2, 16, QLatin1Char('0'))
        .toUpper();
}

void storeStitchBackgroundColor(const skin::StitchBackgroundColor& colour)
{
    platform::service<platform::Preferences>().setValue(skin::kStitchBackgroundColorSetting.key,
                                                        stitchColorText(colour));
}

void storeStitchSettings(qint64 gap, qint64 border, const skin::StitchBackgroundColor& colour)
{
    auto& preferences = platform::service<platform::Preferences>();
    // Limited before writing, so a gap of -3 is stored as 0 and one above the maximum as the
    // maximum.
    preferences.setValue(skin::kStitchGapSetting.key, std::clamp<qint64>(gap, 0, stitching::kMaxGap));
    preferences.setValue(skin::kStitchBorderSetting.key, std::clamp<qint64>(border, 0, stitching::kMaxBorder));
    storeStitchBackgroundColor(colour);
}

} // namespace vq::editor
