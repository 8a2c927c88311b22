/*
 * Plays WAV data through a PulseAudio threaded main loop. A player hands its Sound to the shared
 * engine, which opens a stream at once or parks the sound in m_pending until the connection is
 * ready. The stream's callbacks then write the samples, drain, disconnect and drop the sound.
 * Callbacks run on the loop's thread with its lock already held; start() and stop() take that lock
 * themselves before they touch the lists or the PulseAudio objects.
 */
#include "platform/PulseSoundOutput.h"

#include "platform/FakeSoundOutput.h"
#include "platform/Services.h"
#include "platform/WavData.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <vector>

namespace vq::platform {

namespace {

// One sound; the engine keeps it alive while PulseAudio may still call back about its stream.
struct Sound {
    WavData data;
    float volume = 1.0f;
    // Atomic because the loop thread clears it while isPlaying() reads it without the lock.
    std::atomic<bool> playing{false};
    // Set by stop() for a stream that may still be connecting; streamChanged() then disconnects it
    // instead of writing the samples.
    bool stopped = false; // guarded by the main loop lock
    pa_stream* stream = nullptr; // guarded by the main loop lock
};

// After a failed connection, wait this long before the next sound tries again.
constexpr auto kReconnectPause = std::chrono::seconds(2);
// In microseconds, so 30 ms. For 44100 Hz 16-bit stereo (4 bytes a frame) that is 1323 frames, or
// 5292 bytes of target buffer.
constexpr pa_usec_t kTargetLatency = 30'000;

} // namespace

// Shared by the output and its players, so a player that outlives the output keeps the loop and
// its sound going. A sound sits in m_pending before it has a stream and in m_active while it has
// one.
class PulseEngine {
public:
    PulseEngine() = default;
    PulseEngine(const PulseEngine&) = delete;
    PulseEngine& operator=(const PulseEngine&) = delete;

    ~PulseEngine()
    {
        if (!m_loop) {
            return;
        }
        // Joins the loop thread, so it must be called without the lock. No callback runs on that
        // thread afterwards, which is why the rest of the teardown takes no lock.
        pa_threaded_mainloop_stop(m_loop);
        for (const auto& sound : m_active) {
            if (sound->stream) {
                // Detached first: a state change during teardown would otherwise reach finish(),
                // which erases from the list being walked here and releases the stream itself.
                pa_stream_set_state_callback(sound->stream, nullptr, nullptr);
                pa_stream_disconnect(sound->stream);
                pa_stream_unref(sound->stream);
            }
        }
        dropContext();
        pa_threaded_mainloop_free(m_loop);
    }

    void start(const std::shared_ptr<Sound>& sound)
    {
        // Set before the outcome is known, so a sound that waits for the connection already counts
        // as playing. The failure paths clear it again.
        sound->playing = true;
        if (!ensureLoop()) {
            sound->playing = false;
            return;
        }
        pa_threaded_mainloop_lock(m_loop);
        // May leave a failed context in place during the reconnect pause; the state read next is
        // then not good and the sound ends at once.
        ensureContext();
        const pa_context_state_t state = m_context ? pa_context_get_state(m_context) : PA_CONTEXT_FAILED;
        if (state == PA_CONTEXT_READY) {
            openStream(sound);
        } else if (PA_CONTEXT_IS_GOOD(state)) {
            m_pending.push_back(sound); // opened once the connection is ready
        } else {
            sound->playing = false;
        }
        pa_threaded_mainloop_unlock(m_loop);
    }

    void stop(const std::shared_ptr<Sound>& sound)
    {
        if (!m_loop) {
            sound->playing = false;
            return;
        }
        pa_threaded_mainloop_lock(m_loop);
        sound->stopped = true;
        // Otherwise contextChanged() would still open a stream for it when the connection becomes
        // ready.
        std::erase(m_pending, sound);
        // A stream still being created is disconnected as soon as it is ready.
        if (sound->stream && pa_stream_get_state(sound->stream) == PA_STREAM_READY) {
            pa_stream_disconnect(sound->stream);
        }
        sound->playing = false;
        pa_threaded_mainloop_unlock(m_loop);
    }

private:
    // Runs before the lock is taken, since the lock belongs to the loop made here. After a failure
    // m_loop is null again, so the next sound makes a new attempt.
    bool ensureLoop()
    {
        if (m_loop) {
            return true;
        }
        m_loop = pa_threaded_mainloop_new();
        if (m_loop && pa_threaded_mainloop_start(m_loop) < 0) {
            pa_threaded_mainloop_free(m_loop);
            m_loop = nullptr;
        }
        return m_loop != nullptr;
    }

    // Under the lock.
    void ensureContext()
    {
        if (m_context && PA_CONTEXT_IS_GOOD(pa_context_get_state(m_context))) {
            return;
        }
        const auto now = std::chrono::steady_clock::now();
        // A failed context is kept to mark the last attempt, and the pause counts from the start
        // of that attempt. With an attempt at 0 s, a sound at 1.5 s stays silent and one at 2 s
        // connects anew. The first sound has no context and never waits.
        if (m_context && now - m_lastAttempt < kReconnectPause) {
            return;
        }
        dropContext();
        m_lastAttempt = now;
        m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), "Vorquell");
        if (!m_context) {
            return;
        }
        pa_context_set_state_callback(m_context, &PulseEngine::contextChanged, this);
        // Never spawn a server: no server means no sound.
        if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
            failPending();
        }
    }

    void dropContext()
    {
        if (!m_context) {
            return;
        }
        // Without this, disconnecting would call contextChanged() for a context that is being
        // given up.
        pa_context_set_state_callback(m_context, nullptr, nullptr);
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
        m_context = nullptr;
    }

    void failPending()
    {
        for (const auto& sound : m_pending) {
            sound->playing = false;
        }
        m_pending.clear();
    }

    static void contextChanged(pa_context* context, void* userdata)
    {
        auto* self = static_cast<PulseEngine*>(userdata);
        const pa_context_state_t state = pa_context_get_state(context);
        if (state == PA_CONTEXT_READY) {
            // The waiting sounds are moved to a local list, so each is opened once and m_pending
            // is empty again before any stream is made.
            auto pending = std::move(self->m_pending);
            self->m_pending.clear();
            for (const auto& sound : pending) {
                self->openStream(sound);
            }
        } else if (!PA_CONTEXT_IS_GOOD(state)) {
            self->failPending();
        }
    }

    // Under the lock, with a ready context.
    void openStream(const std::shared_ptr<Sound>& sound)
    {
        pa_sample_spec sampleSpec{};
        sampleSpec.format = PA_SAMPLE_S16LE;
        sampleSpec.rate = static_cast<uint32_t>(sound->data.sampleRate);
        sampleSpec.channels = static_cast<uint8_t>(sound->data.channels);
        pa_stream* stream = pa_stream_new(m_context, "feedback", &sampleSpec, nullptr);
        if (!stream) {
            sound->playing = false;
            return;
        }
        // The sound must be linked to its stream and listed before connecting: streamChanged() and
        // finish() find it only through soundOf().
        sound->stream = stream;
        m_active.push_back(sound);
        pa_stream_set_state_callback(stream, &PulseEngine::streamChanged, this);
        pa_cvolume volume;
        pa_cvolume_set(&volume, sampleSpec.channels, pa_sw_volume_from_linear(std::clamp(sound->volume, 0.0f, 1.0f)));
        // Feedback must be heard at once: with a short target latency (and so a short prebuffer)
        // playback starts with the single write instead of waiting for a 2-s default buffer.
        pa_buffer_attr buffer;
        // The value -1 leaves a field to the server's default; only tlength is set to a definite
        // size.
        buffer.maxlength = static_cast<uint32_t>(-1);
        buffer.tlength = static_cast<uint32_t>(pa_usec_to_bytes(kTargetLatency, &sampleSpec));
        buffer.prebuf = static_cast<uint32_t>(-1);
        buffer.minreq = static_cast<uint32_t>(-1);
        buffer.fragsize = static_cast<uint32_t>(-1);
        if (pa_stream_connect_playback(stream, nullptr, &buffer, PA_STREAM_ADJUST_LATENCY, &volume, nullptr) < 0) {
            finish(stream);
        }
    }

    static void streamChanged(pa_stream* stream, void* userdata)
    {
        auto* self = static_cast<PulseEngine*>(userdata);
        const pa_stream_state_t state = pa_stream_get_state(stream);
        if (state == PA_STREAM_READY) {
            const auto sound = self->soundOf(stream);
            if (!sound || sound->stopped) {
                // The disconnect ends in the TERMINATED state, which comes back to this callback
                // and releases the stream through finish().
                pa_stream_disconnect(stream);
                return;
            }
            // A feedback sound is a few kilobytes, far below the server's buffer: write it whole,
            // then let the drain tell when it has been heard.
            const QByteArray& samples = sound->data.samples;
            pa_stream_write(stream, samples.constData(), static_cast<size_t>(samples.size()), nullptr, 0,
                            PA_SEEK_RELATIVE);
            if (pa_operation* drain = pa_stream_drain(stream, &PulseEngine::drained, nullptr)) {
                // Gives up only this reference to the operation; the drain itself goes on and
                // calls drained().
                pa_operation_unref(drain);
            }
        } else if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED) {
            self->finish(stream);
        }
    }

    static void drained(pa_stream* stream, int, void*)
    {
        // stop() may have disconnected the stream while the drain was under way, so the state is
        // checked first.
        if (pa_stream_get_state(stream) == PA_STREAM_READY) {
            pa_stream_disconnect(stream);
        }
    }

    std::shared_ptr<Sound> soundOf(pa_stream* stream) const
    {
        for (const auto& sound : m_active) {
            if (sound->stream == stream) {
                return sound;
            }
        }
        return nullptr;
    }

    // The one place where a stream's life ends outside the destructor. The callback is detached
    // first, so later state changes cannot release the stream twice.
    void finish(pa_stream* stream)
    {
        pa_stream_set_state_callback(stream, nullptr, nullptr);
        // A copy of the shared pointer, not a reference into m_active: it keeps the sound alive,
        // and the value to compare with valid, while the entry is erased.
        if (const auto sound = soundOf(stream)) {
            sound->playing = false;
            sound->stream = nullptr;
            std::erase(m_active, sound);
        }
        pa_stream_unref(stream);
    }

    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    std::chrono::steady_clock::time_point m_lastAttempt;
    std::vector<std::shared_ptr<Sound>> m_pending;
    std::vector<std::shared_ptr<Sound>> m_active;
};

namespace {

// Plays once: m_started is never reset, so a second start() does nothing, even after the sound has
// ended.
class PulsePlayer final : public SoundPlayer {
public:
    PulsePlayer(std::shared_ptr<PulseEngine> engine, WavData data)
        : m_engine(std::move(engine)), m_sound(std::make_shared<Sound>())
    {
        m_sound->data = std::move(data);
    }

    // openStream() reads the volume once, so a change after that has no effect on the stream.
    void setVolume(float volume) override { m_sound->volume = volume; }
    void start() override
    {
        if (!m_started) {
            m_started = true;
            m_engine->start(m_sound);
        }
    }
    bool isPlaying() const override { return m_sound->playing; }
    void stop() override { m_engine->stop(m_sound); }

private:
    std::shared_ptr<PulseEngine> m_engine;
    std::shared_ptr<Sound> m_sound;
    bool m_started = false;
};

} // namespace

PulseSoundOutput::PulseSoundOutput() : m_engine(std::make_shared<PulseEngine>()) {}

PulseSoundOutput::~PulseSoundOutput() = default;

std::shared_ptr<SoundPlayer> PulseSoundOutput::createPlayer(const QByteArray& wav)
{
    auto data = parseWav(wav);
    if (!data) {
        return nullptr;
    }
    return std::make_shared<PulsePlayer>(m_engine, std::move(*data));
}

template <>
std::shared_ptr<SoundOutput> makeDefaultService<SoundOutput>()
{
    if (useFakes()) {
        return std::make_shared<FakeSoundOutput>();
    }
    return std::make_shared<PulseSoundOutput>();
}

} // namespace vq::platform
