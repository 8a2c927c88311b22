#pragma once

#include "platform/Setting.h"

namespace vq {

// The preferences the shell reads and writes, with their defaults.
struct ShellSettings {
    static inline const platform::Setting<bool> darkTheme{"vorQuell.darkShelfCord", false};
    static inline const platform::Setting<bool> breezeEnabled{"vorQuell.shelfBreezeEnabled", true};
    static inline const platform::Setting<bool> shelfPaused{"vorQuell.shelfPaused", false};
    static inline const platform::Setting<bool> shelfEnabled{"filmShelfEnabled", true};
    static inline const platform::Setting<bool> airDropIntake{"vorQuell.airDropAutoShelf", false};
    static inline const platform::Setting<QString> airDropScheme{"vorQuell.airDropStorageScheme", "shelfOnly"};
    static inline const platform::Setting<bool> automaticUpdateChecks{"vorQuell.automaticUpdateChecks", true};
    static inline const platform::Setting<QString> recordingQuality{"recordingQuality", "4k60"};
    static inline const platform::Setting<double> scrollAutoSpeed{"vorQuell.scrollAutoSpeed", 0.0};
    // Replaces the build's update feed address when set (a local server in tests, a mirror).
    static inline const platform::Setting<QString> updateFeedURL{"vorQuell.updateFeedURL", ""};
};

// Recording quality presets: 0 "4k60", 1 "2k60", 2 "1080p30"; anything else reads as 0.
int recordingQualitySetting(const platform::Preferences& preferences);
void saveRecordingQualitySetting(platform::Preferences& preferences, int preset);
// "4K 60", "2K 60", "1080p 30" (shown as they stand).
QString recordingQualityShortLabel(int preset);
// The localised long label, e.g. "4K · 60 帧（超清）", and the preset's symbol name.
QString recordingQualityLongLabelKey(int preset);
QString recordingQualitySymbol(int preset);

// The automatic scrolling speed: 0 half, 1 normal, 2 double, 3 fourfold.
enum class ScrollAutoSpeed { half = 0, normal = 1, twice = 2, fourfold = 3 };
// Exactly 0.5, 1, 2 and 4 map to their speeds; every other stored value to normal.
ScrollAutoSpeed scrollAutoSpeedFromStored(double stored);

// The AirDrop row's status detail: "已关闭", "存访达" or "仅暂存", each followed by " ›".
QString airDropMenuStatusText(const platform::Preferences& preferences);
bool airDropKeepsInFinder(const platform::Preferences& preferences);

} // namespace vq
