/*
 * Stands in for a capture platform with streams that write a short test segment on a worker
 * thread, then wait on a condition variable until a stop or the destructor wakes them. One mutex
 * guards the stop, writing and closed flags, the waiting stop completion, the writer and the
 * thread list. Completions and notifications are called from worker threads with that mutex
 * released, so they may call back into the stream. The backend gives each new stream a copy of its
 * current behaviour and keeps the stream, while microphone taps and sound holds register in shared
 * state that they leave on destruction.
 */
#include "recording/capture/FakeCaptureBackend.h"

#include "recording/RecordingLog.h"
#include "recording/media/SegmentWriter.h"

#include <QFile>

#include <cmath>

namespace vq::recording {

struct FakeCaptureStream::Writer {
    std::unique_ptr<SegmentWriter> writer;
};

FakeCaptureStream::FakeCaptureStream(platform::CaptureStreamConfiguration configuration,
                                     platform::CaptureStreamCallbacks callbacks, FakeStreamBehaviour behaviour)
    : m_configuration(std::move(configuration)), m_callbacks(std::move(callbacks)), m_behaviour(std::move(behaviour))
{
}

FakeCaptureStream::~FakeCaptureStream()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    // A callback may still ask for work while the threads are joined: take them out in turns.
    for (;;) {
        // The list is swapped out because joining under the mutex would block a worker that needs
        // it, for instance in async.
        std::vector<std::thread> threads;
        {
            std::lock_guard lock(m_mutex);
            threads.swap(m_threads);
        }
        if (threads.empty()) {
            break;
        }
        for (auto& thread : threads) {
            if (thread.get_id() == std::this_thread::get_id()) {
                thread.detach(); // the last owner let go on this very thread
            } else if (thread.joinable()) {
                thread.join();
            }
        }
    }
}

void FakeCaptureStream::async(std::function<void()> work)
{
    std::lock_guard lock(m_mutex);
    m_threads.emplace_back(std::move(work));
}

void FakeCaptureStream::startCapture(Completion done)
{
    {
        // Set before the worker exists, so that an endOnItsOwn right after the start waits in
        // closeFile instead of closing before anything is written.
        std::lock_guard lock(m_mutex);
        m_writing = true;
    }
    m_startAsked = true;
    async([this, done = std::move(done)]() mutable { run(std::move(done)); });
}

void FakeCaptureStream::run(Completion done)
{
    // However the start goes, a segment that ends on its own waits for the writing to be over.
    auto writingOver = [this] {
        {
            std::lock_guard lock(m_mutex);
            m_writing = false;
        }
        m_wake.notify_all();
    };
    if (m_behaviour.startError) {
        writingOver();
        done(m_behaviour.startError);
        return;
    }
    if (m_behaviour.writeFile) {
        try {
            SegmentWriterSettings settings = segmentWriterSettings(m_configuration);
            settings.encoderThreads = 1;
            auto writer = SegmentWriter::open(settings);
            const int width = settings.width;
            const int height = settings.height;
            std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
            for (int f = 0; f < m_behaviour.frames; ++f) {
                for (int y = 0; y < height; ++y) {
                    for (int x = 0; x < width; ++x) {
                        uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
                        // Values wrap at 256. Each frame adds 8 where a column adds 4, so the
                        // gradient moves two pixels to the left per frame.
                        p[0] = uint8_t(x * 4 + f * 8);
                        p[1] = uint8_t(y * 4);
                        p[2] = uint8_t(f * 20);
                        p[3] = 255;
                    }
                }
                writer->writeVideo(pixels.data(), width * 4, width, height, f);
            }
            // Six frames at 30 a second and 0.2 s extra give 0.4 s, or 19200 samples for each of
            // the two channels.
            const double seconds =
                double(m_behaviour.frames) / settings.framesPerSecond + m_behaviour.extraAudioSeconds;
            const int samples = int(seconds * 48000);
            std::vector<int16_t> tone(static_cast<size_t>(samples) * 2);
            for (int track = 0; track < settings.audioTracks; ++track) {
                for (int i = 0; i < samples; ++i) {
                    const auto v = int16_t(8000 * std::sin(2 * M_PI * (440 + 220 * track) * i / 48000.0));
                    tone[static_cast<size_t>(2 * i)] = tone[static_cast<size_t>(2 * i + 1)] = v;
                }
                writer->writeAudio(track, tone.data(), samples);
            }
            // Started means frames in the file, as with the real stream once it runs a while.
            writer->waitForEncoder();
            // The writer is handed over under the mutex and before writingOver, so closeFile finds
            // it once its wait ends.
            std::lock_guard lock(m_mutex);
            m_writer = std::make_unique<Writer>();
            m_writer->writer = std::move(writer);
        } catch (const platform::PlatformError& error) {
            writingOver();
            done(error);
            return;
        }
    } else {
        QFile empty(m_configuration.outputPath);
        empty.open(QIODevice::WriteOnly);
    }
    writingOver();
    done(std::nullopt);
    if (m_behaviour.reportStart && m_callbacks.recordingStarted) {
        m_callbacks.recordingStarted();
    }
    Completion stopDone;
    {
        std::unique_lock lock(m_mutex);
        m_wake.wait(lock, [this] { return m_stop; });
        // Empty when the destructor ended the wait; taken out under the mutex and called after it
        // is released.
        stopDone = std::move(m_stopDone);
    }
    // A hanging stop wins over a stop error: the thread ends with the completion uncalled and the
    // file not closed here.
    if (m_behaviour.hangStop) {
        return;
    }
    if (m_behaviour.stopError) {
        if (stopDone) {
            stopDone(m_behaviour.stopError);
        }
        return;
    }
    // Closing comes first, then the answer to the stop, then the finish report, so neither
    // receiver hears of the end while frames are still being written.
    closeFile();
    if (stopDone) {
        stopDone(std::nullopt);
    }
    if (m_callbacks.recordingFinished) {
        m_callbacks.recordingFinished();
    }
}

void FakeCaptureStream::closeFile()
{
    std::unique_lock lock(m_mutex);
    // A segment is only reported finished once its frames are written and its file closed.
    m_wake.wait(lock, [this] { return !m_writing; });
    // Both endOnItsOwn and a later stop come through here; only the first finishes the writer.
    if (m_closed) {
        return;
    }
    m_closed = true;
    if (m_writer) {
        try {
            m_writer->writer->finish();
        } catch (const platform::PlatformError& error) {
            qCWarning(lcRecording) << "fake segment did not close:" << error.description();
        }
    }
}

void FakeCaptureStream::stopCapture(Completion done)
{
    m_stopAsked = true;
    bool running = false;
    {
        std::lock_guard lock(m_mutex);
        // Finished threads stay in the list until the destructor, so a started stream counts as
        // running until its first stop, even after its segment ended on its own.
        running = !m_threads.empty() && !m_stop;
        if (running) {
            m_stopDone = done; // a later stop is answered at once and leaves this one waiting
        }
        m_stop = true;
    }
    m_wake.notify_all();
    if (!running) {
        // Without a running capture the answer still comes from a worker, not from inside this
        // call.
        async([done = std::move(done)] {
            if (done) {
                done(std::nullopt);
            }
        });
    }
}

bool FakeCaptureStream::startAsked() const
{
    return m_startAsked.load();
}

bool FakeCaptureStream::stopAsked() const
{
    return m_stopAsked.load();
}

void FakeCaptureStream::sendStarted()
{
    async([this] { m_callbacks.recordingStarted(); });
}

void FakeCaptureStream::sendStreamStopped(const platform::PlatformError& error)
{
    async([this, error] { m_callbacks.streamStopped(error); });
}

void FakeCaptureStream::sendOutputFailed(const platform::PlatformError& error)
{
    async([this, error] { m_callbacks.recordingFailed(error); });
}

void FakeCaptureStream::endOnItsOwn()
{
    // The stop flag stays unset, so the worker in run keeps waiting for a stop or the destructor.
    async([this] {
        closeFile();
        m_callbacks.recordingFinished();
    });
}

QList<quint32> FakeCaptureBackend::displayIDs()
{
    if (m_displayError) {
        throw *m_displayError;
    }
    return m_displays;
}

std::shared_ptr<platform::CaptureStream>
FakeCaptureBackend::createStream(const platform::CaptureStreamConfiguration& configuration,
                                 platform::CaptureStreamCallbacks callbacks)
{
    auto stream = std::make_shared<FakeCaptureStream>(configuration, std::move(callbacks), m_behaviour);
    m_streams.push_back(stream);
    return stream;
}

namespace {

// Owns one entry of the backend's tap map: destroying it ends delivery. The map is held weakly, so
// a tap may outlive the backend.
class FakeMicrophoneTap final : public platform::MicrophoneTap {
public:
    FakeMicrophoneTap(std::weak_ptr<std::map<quint64, std::function<void(const float*, std::size_t)>>> taps, quint64 id)
        : m_taps(std::move(taps)), m_id(id)
    {
    }
    ~FakeMicrophoneTap() override
    {
        if (auto taps = m_taps.lock()) {
            taps->erase(m_id);
        }
    }

private:
    std::weak_ptr<std::map<quint64, std::function<void(const float*, std::size_t)>>> m_taps;
    quint64 m_id;
};

// Counted while it lives.
class FakeSoundHold final : public platform::SystemSoundHold {
public:
    // The count is shared, so a hold may outlive the backend that handed it out.
    explicit FakeSoundHold(std::shared_ptr<int> count) : m_count(std::move(count)) { ++*m_count; }
    ~FakeSoundHold() override { --*m_count; }

private:
    std::shared_ptr<int> m_count;
};

} // namespace

std::unique_ptr<platform::SystemSoundHold> FakeCaptureBackend::holdSystemSound()
{
    return std::make_unique<FakeSoundHold>(m_soundHolds);
}

std::unique_ptr<platform::MicrophoneTap>
FakeCaptureBackend::tapMicrophone(std::function<void(const float*, std::size_t)> block)
{
    if (!m_microphone) {
        return nullptr;
    }
    // Ids are not reused, so a tap's destructor cannot remove a newer tap's block.
    const quint64 id = m_nextTap++;
    (*m_taps)[id] = std::move(block);
    return std::make_unique<FakeMicrophoneTap>(m_taps, id);
}

void FakeCaptureBackend::feedMicrophone(const float* samples, std::size_t count)
{
    // The map is walked without a lock, so a block must not close its own tap from here.
    for (auto& [id, block] : *m_taps) {
        block(samples, count);
    }
}

} // namespace vq::recording
