#pragma once

#include "island/SampleColor.h"
#include "platform/Setting.h"
#include "recording/RecordingQuality.h"

#include <QStringList>

namespace vq::app {

// The preferences only the shell reads and writes, with their defaults; the shelf's, the
// support's and the recording's keys are read through their own tables.
struct ShellSettings {
    static inline const platform::Setting<bool> airDropIntake{"vorQuell.airDropAutoShelf", false};
    static inline const platform::Setting<QString> airDropScheme{"vorQuell.airDropStorageScheme", "shelfOnly"};
    static inline const platform::Setting<double> scrollAutoSpeed{"vorQuell.scrollAutoSpeed", 0.0};
    // Replaces the build's update feed address when set (a local server in tests, a mirror); a
    // reset keeps it.
    static inline const platform::Setting<QString> updateFeedURL{"vorQuell.updateFeedURL", ""};

    static QStringList resetKeys() { return {scrollAutoSpeed.key, airDropIntake.key, airDropScheme.key}; }
};

// The recording quality presets in the menu's order.
inline constexpr recording::RecordingQuality kRecordingQualities[] = {recording::RecordingQuality::uhd4k60,
                                                                      recording::RecordingQuality::qhd2k60,
                                                                      recording::RecordingQuality::fullHD1080p30};
// "4K 60", "2K 60", "1080p 30" (shown as they stand).
QString recordingQualityShortLabel(recording::RecordingQuality quality);
// The localised long label, e.g. "4K · 60 帧（超清）", and the preset's symbol name.
QString recordingQualityLongLabelKey(recording::RecordingQuality quality);
QString recordingQualitySymbol(recording::RecordingQuality quality);

// The automatic scrolling speed, as the island's chips offer it.
using ScrollAutoSpeed = island::ScrollAutoSpeed;
// Exactly 0.5, 1, 2 and 4 map to their speeds; every other stored value to normal.
ScrollAutoSpeed scrollAutoSpeedFromStored(double stored);

// The AirDrop row's status detail: "已关闭", "存访达" or "仅暂存", each followed by " ›".
QString airDropMenuStatusText(const platform::Preferences& preferences);
bool airDropKeepsInFinder(const platform::Preferences& preferences);

} // namespace vq::app
