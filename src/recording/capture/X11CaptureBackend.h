#pragma once

#include "platform/CaptureStream.h"

#include <QRect>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

namespace vq::recording {

// Counters of one segment, for logs and benchmarks.
struct CaptureStatistics {
    std::atomic<qint64> framesEncoded{0};
    std::atomic<qint64> framesDropped{0}; // frame periods passed without a frame
    std::atomic<qint64> encoderBehind{0}; // of those: the encoder's frames were all taken
    std::atomic<qint64> grabs{0}; // frames read from the X server (the rest were unchanged)
};

// The X server's screen through MIT-SHM on a capture thread, the cursor from XFixes composited
// in, XDamage to skip the grab while nothing changed; sound from PulseAudio (the monitor of the
// default sink, the default source); encoded by SegmentWriter.
class X11CaptureStream final : public platform::CaptureStream {
public:
    // pixelRect: the recorded area in root-window pixels.
    X11CaptureStream(platform::CaptureStreamConfiguration configuration, QRect pixelRect,
                     platform::CaptureStreamCallbacks callbacks);
    ~X11CaptureStream() override;

    void startCapture(Completion done) override;
    void stopCapture(Completion done) override;

    const CaptureStatistics& statistics() const { return m_statistics; }

private:
    struct Session;
    void run(Completion done);

    platform::CaptureStreamConfiguration m_configuration;
    QRect m_pixelRect;
    platform::CaptureStreamCallbacks m_callbacks;
    CaptureStatistics m_statistics;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    Completion m_stopDone;
    bool m_running = false;
    bool m_ended = false;
    std::thread m_thread;
};

class X11CaptureBackend final : public platform::CaptureBackend {
public:
    Capabilities capabilities() const override;
    bool microphoneAvailable() override;
    std::unique_ptr<platform::MicrophoneTap>
    tapMicrophone(std::function<void(const float*, std::size_t)> block) override;
    std::unique_ptr<platform::SystemSoundHold> holdSystemSound() override;
    QList<quint32> displayIDs() override;
    std::shared_ptr<platform::CaptureStream> createStream(const platform::CaptureStreamConfiguration& configuration,
                                                          platform::CaptureStreamCallbacks callbacks) override;
};

} // namespace vq::recording
