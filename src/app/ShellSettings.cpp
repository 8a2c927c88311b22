#include "app/ShellSettings.h"

#include "foundation/Localized.h"
#include "skin/menu/PirkMenuRow.h"

#include <array>

namespace vq {

namespace {

struct QualityPreset {
    const char* stored;
    const char* shortLabel;
    const char* longLabel;
    const char* symbol;
};

const std::array<QualityPreset, 3> kPresets{{
    {"4k60", "4K 60", "4K · 60 帧（超清）", "4k.tv"},
    {"2k60", "2K 60", "2K · 60 帧（高清）", "sparkles"},
    {"1080p30", "1080p 30", "1080p · 30 帧（轻量）", "video"},
}};

const QualityPreset& preset(int index)
{
    return kPresets[index >= 0 && index < int(kPresets.size()) ? index : 0];
}

} // namespace

int recordingQualitySetting(const platform::Preferences& preferences)
{
    const QString stored = platform::readSetting(preferences, ShellSettings::recordingQuality);
    for (int i = 0; i < int(kPresets.size()); ++i) {
        if (stored == QLatin1String(kPresets[i].stored)) {
            return i;
        }
    }
    return 0;
}

void saveRecordingQualitySetting(platform::Preferences& preferences, int index)
{
    platform::writeSetting(preferences, ShellSettings::recordingQuality, QString::fromLatin1(preset(index).stored));
}

QString recordingQualityShortLabel(int index)
{
    return QString::fromUtf8(preset(index).shortLabel);
}

QString recordingQualityLongLabelKey(int index)
{
    return QString::fromUtf8(preset(index).longLabel);
}

QString recordingQualitySymbol(int index)
{
    return QString::fromLatin1(preset(index).symbol);
}

ScrollAutoSpeed scrollAutoSpeedFromStored(double stored)
{
    if (stored == 0.5) {
        return ScrollAutoSpeed::half;
    }
    if (stored == 2.0) {
        return ScrollAutoSpeed::twice;
    }
    if (stored == 4.0) {
        return ScrollAutoSpeed::fourfold;
    }
    return ScrollAutoSpeed::normal;
}

bool airDropKeepsInFinder(const platform::Preferences& preferences)
{
    return platform::readSetting(preferences, ShellSettings::airDropScheme) == QLatin1String("keepInFinder");
}

QString airDropMenuStatusText(const platform::Preferences& preferences)
{
    if (!platform::readSetting(preferences, ShellSettings::airDropIntake)) {
        return submenuDetail(localized(QStringLiteral("已关闭")));
    }
    return submenuDetail(localized(airDropKeepsInFinder(preferences) ? QStringLiteral("存访达") : QStringLiteral("仅暂存")));
}

} // namespace vq
