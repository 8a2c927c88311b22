#include "recording/capture/PulseRecordStream.h"

#include "platform/CaptureStream.h"
#include "platform/PlatformError.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/mainloop.h>
#include <pulse/operation.h>
#include <pulse/stream.h>

#include <QString>

#include <chrono>
#include <cstring>

namespace vq::recording {

namespace {

constexpr int kBytesPerFrame = 4; // two 16-bit channels
constexpr int kRate = 48000;

platform::PlatformError soundError(int code, const QString& text)
{
    return platform::PlatformError(platform::kScreenCaptureStreamErrorDomain, code, text);
}

} // namespace

PulseRecordStream::PulseRecordStream(const char* device, const char* streamName, int fragmentFrames)
    : m_refresh(double(fragmentFrames) / kRate)
{
    m_loop = pa_mainloop_new();
    if (!m_loop) {
        throw soundError(-1, QStringLiteral("no sound server is running"));
    }
    m_context = pa_context_new(pa_mainloop_get_api(m_loop), "Vorquell");
    // NOAUTOSPAWN: where no server runs, none is started for a recording.
    if (!m_context || pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        throw soundError(-1, QStringLiteral("no sound server is running"));
    }
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::seconds(2);
    for (;;) {
        const pa_context_state_t state = pa_context_get_state(m_context);
        if (state == PA_CONTEXT_READY) {
            break;
        }
        if (!PA_CONTEXT_IS_GOOD(state) || Clock::now() > deadline) {
            throw soundError(-1, QStringLiteral("no sound server is running"));
        }
        iterate();
    }

    const pa_sample_spec format{PA_SAMPLE_S16LE, kRate, 2};
    m_stream = pa_stream_new(m_context, streamName, &format, nullptr);
    check(m_stream != nullptr, "stream");
    pa_buffer_attr attributes{};
    attributes.maxlength = static_cast<uint32_t>(-1);
    attributes.fragsize = static_cast<uint32_t>(fragmentFrames * kBytesPerFrame);
    // Timing is asked for with every chunk (latency()), interpolated to the moment it is read.
    const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_ADJUST_LATENCY);
    check(pa_stream_connect_record(m_stream, device, &attributes, flags) >= 0, "connect");
    const auto streamDeadline = Clock::now() + std::chrono::seconds(5);
    for (;;) {
        const pa_stream_state_t state = pa_stream_get_state(m_stream);
        if (state == PA_STREAM_READY) {
            break;
        }
        check(PA_STREAM_IS_GOOD(state), "connect");
        if (Clock::now() > streamDeadline) {
            throw soundError(-1, QStringLiteral("PulseAudio: the recording did not start"));
        }
        iterate();
    }
}

PulseRecordStream::~PulseRecordStream()
{
    if (m_stream) {
        pa_stream_disconnect(m_stream);
        pa_stream_unref(m_stream);
    }
    if (m_context) {
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
    }
    if (m_loop) {
        pa_mainloop_free(m_loop);
    }
}

void PulseRecordStream::check(bool ok, const char* what)
{
    if (ok) {
        return;
    }
    const int code = m_context ? pa_context_errno(m_context) : -1;
    throw soundError(
        code, QStringLiteral("PulseAudio (%1): %2").arg(QLatin1String(what), QString::fromUtf8(pa_strerror(code))));
}

void PulseRecordStream::iterate(int timeoutMicroseconds)
{
    // Waits at most 50 ms by default, so a stop is seen even while no sound arrives.
    const bool ok = pa_mainloop_prepare(m_loop, timeoutMicroseconds) >= 0 && pa_mainloop_poll(m_loop) >= 0
        && pa_mainloop_dispatch(m_loop) >= 0;
    check(ok, "main loop");
}

bool PulseRecordStream::read(int16_t* out, int frames, const std::atomic<bool>& stop)
{
    const size_t wanted = static_cast<size_t>(frames) * kBytesPerFrame;
    m_waited = false;
    while (m_pending.size() < wanted) {
        if (stop) {
            return false;
        }
        check(PA_CONTEXT_IS_GOOD(pa_context_get_state(m_context)) && PA_STREAM_IS_GOOD(pa_stream_get_state(m_stream)),
              "read");
        const void* data = nullptr;
        size_t length = 0;
        if (pa_stream_readable_size(m_stream) > 0) {
            check(pa_stream_peek(m_stream, &data, &length) >= 0, "read");
        }
        if (length == 0) {
            iterate();
            m_waited = true;
            continue;
        }
        const size_t at = m_pending.size();
        m_pending.resize(at + length);
        if (data) {
            std::memcpy(m_pending.data() + at, data, length);
        } else {
            std::memset(m_pending.data() + at, 0, length); // a hole the server reports
        }
        pa_stream_drop(m_stream);
    }
    std::memcpy(out, m_pending.data(), wanted);
    m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(wanted));
    return true;
}

void PulseRecordStream::discardArrived()
{
    check(PA_CONTEXT_IS_GOOD(pa_context_get_state(m_context)) && PA_STREAM_IS_GOOD(pa_stream_get_state(m_stream)),
          "read");
    // Each turn handles what one wake-up of the server's messages brought; a few turns take all of
    // a fifth of a second's fragments.
    for (int turn = 0; turn < 16; ++turn) {
        const int dispatched = pa_mainloop_iterate(m_loop, 0, nullptr);
        check(dispatched >= 0, "main loop");
        if (dispatched == 0) {
            break;
        }
    }
    m_pending.clear();
    while (pa_stream_readable_size(m_stream) > 0) {
        const void* data = nullptr;
        size_t length = 0;
        check(pa_stream_peek(m_stream, &data, &length) >= 0, "read");
        if (length == 0) {
            break;
        }
        pa_stream_drop(m_stream);
    }
}

bool PulseRecordStream::waitUntilHeard(double ago, std::chrono::steady_clock::time_point deadline,
                                       const std::atomic<bool>& stop)
{
    while (!stop) {
        check(PA_CONTEXT_IS_GOOD(pa_context_get_state(m_context)) && PA_STREAM_IS_GOOD(pa_stream_get_state(m_stream)),
              "read");
        const size_t readable = pa_stream_readable_size(m_stream);
        if (!m_pending.empty() || (readable != static_cast<size_t>(-1) && readable > 0)) {
            if (const auto now = latency(); now && now->seconds >= ago) {
                return true;
            }
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        iterate();
    }
    return false;
}

std::optional<PulseRecordStream::Latency> PulseRecordStream::latency()
{
    return measure(true);
}

std::optional<PulseRecordStream::Latency> PulseRecordStream::chunkLatency()
{
    const auto now = std::chrono::steady_clock::now();
    std::optional<double> sincePrevious;
    if (m_lastChunkAt) {
        sincePrevious = std::chrono::duration<double>(now - *m_lastChunkAt).count();
    }
    m_lastChunkAt = now;
    std::optional<Latency> dated = measure(false);
    if (dated && !m_refresh.shouldAsk(m_waited, sincePrevious)) {
        return dated;
    }
    std::optional<Latency> fresh = measure(true);
    m_refresh.answered(dated && fresh ? std::optional<double>(fresh->seconds - dated->seconds) : std::nullopt);
    return fresh;
}

std::optional<PulseRecordStream::Latency> PulseRecordStream::measure(bool fresh)
{
    // How far ahead a sink mixes changes as players come and go, and timing kept from an earlier
    // report would place that sound early until the next one.
    if (pa_operation* update = fresh ? pa_stream_update_timing_info(m_stream, nullptr, nullptr) : nullptr) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
        while (pa_operation_get_state(update) == PA_OPERATION_RUNNING && std::chrono::steady_clock::now() < deadline) {
            iterate();
        }
        pa_operation_unref(update);
    }
    pa_usec_t usec = 0;
    int negative = 0;
    const auto asked = std::chrono::steady_clock::now();
    const int got = pa_stream_get_latency(m_stream, &usec, &negative);
    // A thread held off around the reading (a loaded machine) would date the sound by when it ran
    // again: such a reading is left out, and the chunk follows the one before it.
    if (got < 0 || std::chrono::steady_clock::now() - asked > std::chrono::milliseconds(2)) {
        return std::nullopt;
    }
    // The stream counts what was taken from it; what waits here was taken but not handed out.
    const double stream = (negative ? -1.0 : 1.0) * double(usec) / 1e6;
    return Latency{stream + double(m_pending.size() / kBytesPerFrame) / kRate, asked};
}

} // namespace vq::recording
