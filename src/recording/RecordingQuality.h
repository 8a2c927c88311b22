#pragma once

#include <QString>
#include <QStringList>

namespace vq::platform {
class Preferences;
} // namespace vq::platform

namespace vq::recording {

// The quality presets, stored as one byte.
enum class RecordingQuality : quint8 {
    uhd4k60 = 0, // "4k60"
    qhd2k60 = 1, // "2k60"
    fullHD1080p30 = 2, // "1080p30"
};

struct RecordingPreset {
    QString preferenceText;
    int longEdge;
    int shortEdge;
    int framesPerSecond;
    bool prefersHEVC; // when the encoder keeps up with it
};

const RecordingPreset& recordingPreset(RecordingQuality quality);

inline const QString kRecordingQualityKey = QStringLiteral("recordingQuality");
inline const QString kRecordingSystemAudioKey = QStringLiteral("recordingSystemAudio");
inline const QString kRecordingMicrophoneKey = QStringLiteral("recordingMicrophone");
inline const QString kRecordingShowCursorKey = QStringLiteral("recordingShowCursor");
// The path of the last saved recording: written, read by nothing, removed with the defaults.
inline const QString kFormerLastRecordingPathKey = QStringLiteral("lastRecordingPath");

// What the reset of all settings removes (the save folder is the foundation's).
inline QStringList recordingResetKeys()
{
    return {kRecordingSystemAudioKey, kRecordingMicrophoneKey, kRecordingShowCursorKey, kRecordingQualityKey,
            kFormerLastRecordingPathKey};
}

// The stored preset: "2k60" and "1080p30" by name, anything else (or nothing) the first.
RecordingQuality recordingQualitySetting(const platform::Preferences& preferences);
void saveRecordingQualitySetting(platform::Preferences& preferences, RecordingQuality quality);

} // namespace vq::recording
