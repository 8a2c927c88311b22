#pragma once

#include "platform/PlatformError.h"
#include "platform/Services.h"

#include <QList>
#include <QRectF>
#include <QSize>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace vq::platform {

// The stream stopped because the user ended the capture outside the program.
inline constexpr qlonglong kCaptureUserStoppedCode = -3817;

enum class VideoCodec { h264, hevc };

// One segment's capture: what to record and where the segment file goes.
struct CaptureStreamConfiguration {
    quint32 displayID = 0;
    // The recorded rectangle in points, in the display's own coordinates (top-left origin).
    QRectF sourceRect;
    // The encoded frame size in pixels (even, at least 2 x 2).
    QSize outputSize;
    int framesPerSecond = 60;
    bool showsCursor = true;
    bool capturesAudio = false; // the system's sound output
    bool capturesMicrophone = false; // the default input
    VideoCodec codec = VideoCodec::h264;
    QString outputPath;
    // No window is left out: a grab of the screen cannot, so the program keeps its own windows off
    // what a stream films instead.
};

// What a stream reports. Each is called from a thread of the stream's own, never on the
// caller's; the receiver moves to its own thread.
struct CaptureStreamCallbacks {
    std::function<void()> recordingStarted; // the first frame is in the file
    std::function<void()> recordingFinished; // the file is complete and closed
    std::function<void(const PlatformError&)> recordingFailed;
    std::function<void(const PlatformError&)> streamStopped; // stopped without being asked
    // A block of recorded sound (interleaved 16-bit samples), for a level meter; keep it short.
    std::function<void(bool microphone, const std::int16_t* samples, std::size_t count, int channels)> audioBlock;
};

// The microphone tap of a level meter: it runs while this lives.
class MicrophoneTap {
public:
    virtual ~MicrophoneTap() = default;
};

// Keeps the system sound ready to be recorded while it lives (CaptureBackend::holdSystemSound).
class SystemSoundHold {
public:
    virtual ~SystemSoundHold() = default;
};

// One segment: a capture that writes one file. Used once: started, then stopped.
class CaptureStream {
public:
    using Completion = std::function<void(std::optional<PlatformError>)>;
    virtual ~CaptureStream() = default;

    // Starts capturing; done runs on another thread once the capture runs (or failed to).
    virtual void startCapture(Completion done) = 0;
    // Stops capturing; done runs on another thread once the capture has stopped. The file is
    // closed afterwards and reported through recordingFinished.
    virtual void stopCapture(Completion done) = 0;
};

// The screen capture and encoder of the machine.
class CaptureBackend {
public:
    struct Capabilities {
        bool hevc = false; // keeps up with HEVC at the highest preset
    };

    virtual ~CaptureBackend() = default;

    virtual Capabilities capabilities() const = 0;
    // True when an input device for the microphone exists.
    virtual bool microphoneAvailable() = 0;
    // The identifiers of the displays that can be recorded now; throws PlatformError.
    virtual QList<quint32> displayIDs() = 0;
    // A stream for one segment; nothing runs until startCapture.
    virtual std::shared_ptr<CaptureStream> createStream(const CaptureStreamConfiguration& configuration,
                                                        CaptureStreamCallbacks callbacks) = 0;
    // A sound server mixes ahead of what is heard (seconds ahead while no client asks for less),
    // and a stream opened as a segment starts never gets what was mixed before it: the start of
    // the segment would be silent. While the hold lives the system sound is read all along, so
    // the mixing stays close to what is heard and every segment has its sound from its first
    // frame. Opens without blocking the caller; null where nothing needs holding.
    virtual std::unique_ptr<SystemSoundHold> holdSystemSound() { return nullptr; }
    // Blocks of mono samples of the default input, on a thread of the tap's own, until the tap
    // goes; null when no input can be opened.
    virtual std::unique_ptr<MicrophoneTap>
    tapMicrophone(std::function<void(const float* samples, std::size_t count)> block)
    {
        (void)block;
        return nullptr;
    }
};

// Defined by the unit that carries the encoder (src/recording), so only its users link FFmpeg.
template <>
std::shared_ptr<CaptureBackend> makeDefaultService<CaptureBackend>();

} // namespace vq::platform
