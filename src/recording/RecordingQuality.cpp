/*
 * Ties the quality presets to their encoding limits and to the text kept in the preferences, so a
 * saved choice reads back as the same preset.
 */
#include "recording/RecordingQuality.h"

#include "platform/Preferences.h"

namespace vq::recording {

const RecordingPreset& recordingPreset(RecordingQuality quality)
{
    // The enum's values index this table, so the rows must keep the enum's order.
    static const RecordingPreset presets[] = {
        {QStringLiteral("4k60"), 3840, 2160, 60, true},
        {QStringLiteral("2k60"), 2560, 1440, 60, false},
        {QStringLiteral("1080p30"), 1920, 1080, 30, false},
    };
    const auto index = static_cast<quint8>(quality);
    // A value outside the table gives the last preset, 1080p30, instead of reading past the end.
    return presets[index < 3 ? index : 2];
}

RecordingQuality recordingQualitySetting(const platform::Preferences& preferences)
{
    const QString text = preferences.stringValue(kRecordingQualityKey).value_or(QString());
    if (text == QLatin1String("2k60")) {
        return RecordingQuality::qhd2k60;
    }
    if (text == QLatin1String("1080p30")) {
        return RecordingQuality::fullHD1080p30;
    }
    return RecordingQuality::uhd4k60;
}

void saveRecordingQualitySetting(platform::Preferences& preferences, RecordingQuality quality)
{
    const char* text = quality == RecordingQuality::uhd4k60 ? "4k60"
        : quality == RecordingQuality::qhd2k60              ? "2k60"
                                                            : "1080p30";
    preferences.setValue(kRecordingQualityKey, QString::fromLatin1(text));
}

} // namespace vq::recording
