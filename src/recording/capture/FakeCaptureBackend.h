#pragma once

#include "platform/CaptureStream.h"

#include <QList>

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace vq::recording {

// How fake streams made from now on behave.
struct FakeStreamBehaviour {
    int frames = 6; // frames written before the stream waits for its stop
    double extraAudioSeconds = 0.2; // audio written beyond the video, to be trimmed
    bool reportStart = true; // send recordingStarted once the frames are written
    bool writeFile = true; // false: the segment file stays empty
    std::optional<platform::PlatformError> startError;
    std::optional<platform::PlatformError> stopError;
    bool hangStop = false; // stopCapture never completes
};

// A stream that writes a small real segment (a moving test pattern, a tone per audio track) on
// a worker thread and calls back from there.
class FakeCaptureStream final : public platform::CaptureStream {
public:
    FakeCaptureStream(platform::CaptureStreamConfiguration configuration, platform::CaptureStreamCallbacks callbacks,
                      FakeStreamBehaviour behaviour);
    ~FakeCaptureStream() override;

    void startCapture(Completion done) override;
    void stopCapture(Completion done) override;

    const platform::CaptureStreamConfiguration& configuration() const { return m_configuration; }
    bool startAsked() const;
    bool stopAsked() const;
    // Notifications as the platform would send them, from a worker thread.
    void sendStarted();
    void sendStreamStopped(const platform::PlatformError& error);
    void sendOutputFailed(const platform::PlatformError& error);
    // The segment ends on its own: the file is closed and reported finished.
    void endOnItsOwn();

private:
    void run(Completion done);
    void closeFile();
    void async(std::function<void()> work);

    platform::CaptureStreamConfiguration m_configuration;
    platform::CaptureStreamCallbacks m_callbacks;
    FakeStreamBehaviour m_behaviour;
    std::atomic<bool> m_startAsked{false};
    std::atomic<bool> m_stopAsked{false};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    bool m_closed = false;
    bool m_writing = false; // the started segment is still being written
    Completion m_stopDone;
    std::vector<std::thread> m_threads;
    struct Writer;
    std::unique_ptr<Writer> m_writer;
};

class FakeCaptureBackend final : public platform::CaptureBackend {
public:
    Capabilities capabilities() const override { return m_capabilities; }
    bool microphoneAvailable() override { return m_microphone; }
    QList<quint32> displayIDs() override;
    std::shared_ptr<platform::CaptureStream> createStream(const platform::CaptureStreamConfiguration& configuration,
                                                          platform::CaptureStreamCallbacks callbacks) override;

    // A tap that delivers only what feedMicrophone hands it, on the caller's thread.
    std::unique_ptr<platform::MicrophoneTap>
    tapMicrophone(std::function<void(const float*, std::size_t)> block) override;
    void feedMicrophone(const float* samples, std::size_t count);
    std::unique_ptr<platform::SystemSoundHold> holdSystemSound() override;
    int soundHolds() const { return *m_soundHolds; }
    int openTaps() const { return int(m_taps->size()); }

    void setCapabilities(Capabilities capabilities) { m_capabilities = capabilities; }
    void setMicrophoneAvailable(bool available) { m_microphone = available; }
    void setDisplays(QList<quint32> displays) { m_displays = std::move(displays); }
    void setDisplayError(std::optional<platform::PlatformError> error) { m_displayError = std::move(error); }
    FakeStreamBehaviour& behaviour() { return m_behaviour; }

    const std::vector<std::shared_ptr<FakeCaptureStream>>& streams() const { return m_streams; }
    std::shared_ptr<FakeCaptureStream> lastStream() const { return m_streams.empty() ? nullptr : m_streams.back(); }

private:
    Capabilities m_capabilities;
    bool m_microphone = true;
    QList<quint32> m_displays{1};
    std::optional<platform::PlatformError> m_displayError;
    FakeStreamBehaviour m_behaviour;
    std::vector<std::shared_ptr<FakeCaptureStream>> m_streams;
    using TapBlock = std::function<void(const float*, std::size_t)>;
    std::shared_ptr<std::map<quint64, TapBlock>> m_taps = std::make_shared<std::map<quint64, TapBlock>>();
    quint64 m_nextTap = 1;
    std::shared_ptr<int> m_soundHolds = std::make_shared<int>(0);
};

} // namespace vq::recording
