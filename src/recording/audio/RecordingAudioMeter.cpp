/*
 * Keeps a smoothed level and the time of its last update for the system sound and for the
 * microphone, in a block that callbacks reach through weak pointers. Each new level is smoothed
 * into the stored one under a lock. Fading happens only on reading, so a source that falls silent
 * needs no timer to drop to zero. The preview feeds the microphone level through the same ingest
 * as the recording.
 */
#include "recording/audio/RecordingAudioMeter.h"

#include "platform/Clock.h"
#include "platform/Services.h"
#include "recording/RecordingLog.h"

namespace vq::recording {

struct RecordingAudioMeter::Shared {
    mutable std::mutex lock;
    double rawSystem = 0, rawMic = 0;
    double lastSystemAt = 0, lastMicAt = 0;
    std::shared_ptr<platform::Clock> clock = platform::sharedService<platform::Clock>();

    void ingest(AudioLevelSource source, double level)
    {
        const double now = clock->uptime();
        std::lock_guard guard(lock);
        double& stored = source == AudioLevelSource::system ? rawSystem : rawMic;
        stored = smoothAudioLevel(source, stored, level);
        (source == AudioLevelSource::system ? lastSystemAt : lastMicAt) = now;
    }
};

RecordingAudioMeter::RecordingAudioMeter(QStringList arguments)
    : m_shared(std::make_shared<Shared>()), m_arguments(std::move(arguments))
{
}

RecordingAudioMeter::~RecordingAudioMeter()
{
    stopMicrophonePreview();
}

std::function<void(AudioLevelSource, double)> RecordingAudioMeter::levelSink() const
{
    std::weak_ptr<Shared> shared = m_shared;
    return [shared](AudioLevelSource source, double level) {
        // Holding the shared pointer for the call keeps the levels alive even if the meter goes
        // meanwhile.
        if (auto levels = shared.lock()) {
            levels->ingest(source, level);
        }
    };
}

void RecordingAudioMeter::ingestSystemLevel(double level)
{
    m_shared->ingest(AudioLevelSource::system, level);
}

void RecordingAudioMeter::ingestMicrophoneLevel(double level)
{
    m_shared->ingest(AudioLevelSource::microphone, level);
}

std::pair<double, double> RecordingAudioMeter::levels() const
{
    const double now = m_shared->clock->uptime();
    std::lock_guard guard(m_shared->lock);
    // A time of zero marks a source with no update yet or, for the microphone, none since the
    // preview stopped. Otherwise a stored 0.8 last updated 0.31 s ago counts half, as 0.4.
    const double system =
        m_shared->lastSystemAt > 0 ? m_shared->rawSystem * audioLevelDecay(now - m_shared->lastSystemAt) : 0.0;
    const double mic = m_shared->lastMicAt > 0 ? m_shared->rawMic * audioLevelDecay(now - m_shared->lastMicAt) : 0.0;
    return {system, mic};
}

void RecordingAudioMeter::startMicrophonePreview()
{
    if (m_tap) {
        return;
    }
    for (const QString& argument : m_arguments) {
        if (argument.startsWith(QLatin1String("--"))) {
            return;
        }
    }
    auto& backend = platform::service<platform::CaptureBackend>();
    if (!backend.microphoneAvailable()) {
        return;
    }
    // The tap's thread holds only the shared levels: a meter that goes first leaves it harmless.
    std::weak_ptr<Shared> shared = m_shared;
    m_tap = backend.tapMicrophone([shared](const float* samples, std::size_t count) {
        if (auto levels = shared.lock()) {
            levels->ingest(AudioLevelSource::microphone, audioLevel(samples, count));
        }
    });
    qCDebug(lcRecording) << "microphone preview" << (m_tap ? "started" : "unavailable");
}

void RecordingAudioMeter::stopMicrophonePreview()
{
    if (!m_tap) {
        return;
    }
    // The tap goes before the zeroing, so that a block it delivers up to then cannot leave a level
    // behind, and before the lock, which such a block needs in ingest.
    m_tap.reset();
    std::lock_guard guard(m_shared->lock);
    m_shared->rawMic = 0;
    m_shared->lastMicAt = 0;
}

bool RecordingAudioMeter::microphonePreviewRunning() const
{
    return bool(m_tap);
}

} // namespace vq::recording
