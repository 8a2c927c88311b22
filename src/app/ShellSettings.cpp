/*
 * Turns stored preference values and recording qualities into what the menu shows. The three
 * quality functions read one table through preset(), while the AirDrop status combines the on/off
 * switch with the storage scheme. Values outside the known set fall back to a default instead of
 * failing.
 */
#include "app/ShellSettings.h"

#include "foundation/Localized.h"
#include "skin/menu/PirkMenuRow.h"

#include <array>

namespace vq::app {

namespace {

struct QualityPreset {
    const char* shortLabel;
    const char* longLabel;
    const char* symbol;
};

// Indexed by the numeric value of RecordingQuality, so the rows must stay in the enum's order.
const std::array<QualityPreset, 3> kPresets{{
    {"4K 60", "4K · 60 帧（超清）", "4k.tv"},
    {"2K 60", "2K · 60 帧（高清）", "sparkles"},
    {"1080p 30", "1080p · 30 帧（轻量）", "video"},
}};

const QualityPreset& preset(recording::RecordingQuality quality)
{
    // A value past the table takes the first row: 3 is not below the size 3, so it yields "4K 60".
    const auto index = static_cast<std::size_t>(quality);
    return kPresets[index < kPresets.size() ? index : 0];
}

} // namespace

QString recordingQualityShortLabel(recording::RecordingQuality quality)
{
    return QString::fromUtf8(preset(quality).shortLabel);
}

// Returns the untranslated text; the caller looks up its translation.
QString recordingQualityLongLabelKey(recording::RecordingQuality quality)
{
    return QString::fromUtf8(preset(quality).longLabel);
}

QString recordingQualitySymbol(recording::RecordingQuality quality)
{
    return QString::fromLatin1(preset(quality).symbol);
}

ScrollAutoSpeed scrollAutoSpeedFromStored(double stored)
{
    // Exact comparison works because 0.5, 2 and 4 have exact binary forms. The unset default 0.0,
    // 1.0 and a stray 3.0 all reach normal.
    if (stored == 0.5) {
        return ScrollAutoSpeed::half;
    }
    if (stored == 2.0) {
        return ScrollAutoSpeed::twice;
    }
    if (stored == 4.0) {
        return ScrollAutoSpeed::fourTimes;
    }
    return ScrollAutoSpeed::normal;
}

bool airDropKeepsInFinder(const platform::Preferences& preferences)
{
    // Any other stored text, including the default "shelfOnly", counts as not keeping.
    return platform::readSetting(preferences, ShellSettings::airDropScheme) == QLatin1String("keepInFinder");
}

QString airDropMenuStatusText(const platform::Preferences& preferences)
{
    if (!platform::readSetting(preferences, ShellSettings::airDropIntake)) {
        return skin::submenuDetail(foundation::localized(QStringLiteral("已关闭")));
    }
    return skin::submenuDetail(
        foundation::localized(airDropKeepsInFinder(preferences) ? QStringLiteral("存访达") : QStringLiteral("仅暂存")));
}

} // namespace vq::app
