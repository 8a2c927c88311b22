#pragma once

#include "platform/CaptureStream.h"
#include "recording/audio/AudioLevel.h"

#include <QStringList>

#include <functional>

#include <memory>
#include <mutex>
#include <utility>

namespace vq::recording {

// The live levels of the two sounds a recording takes in: fed from the recording's own audio
// while it runs, and from the microphone preview while the session is set up with the
// microphone on. Ingest runs on audio threads; levels and the preview on the main thread.
class RecordingAudioMeter {
public:
    // arguments: the program's launch arguments (one beginning with "--" turns the preview off).
    explicit RecordingAudioMeter(QStringList arguments = {});
    ~RecordingAudioMeter();

    // A sink for audio threads that may outlive the meter: what arrives after it is ignored.
    std::function<void(AudioLevelSource source, double level)> levelSink() const;

    void ingestSystemLevel(double level);
    void ingestMicrophoneLevel(double level);
    // (system, microphone), each after the decay of its age.
    std::pair<double, double> levels() const;

    // The preview opens the default input on a thread of the backend; a second start while it
    // runs does nothing, and a stop drops the microphone level at once.
    void startMicrophonePreview();
    void stopMicrophonePreview();
    bool microphonePreviewRunning() const;

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
    QStringList m_arguments;
    std::unique_ptr<platform::MicrophoneTap> m_tap;
};

} // namespace vq::recording
