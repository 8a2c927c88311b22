#include "recording/capture/X11CaptureBackend.h"

#include "platform/Screens.h"
#include "platform/Services.h"
#include "platform/XcbConnection.h"
#include "platform/XcbReply.h"
#include "platform/XcbShmImage.h"
#include "recording/RecordingLog.h"
#include "recording/capture/CaptureTimingLog.h"
#include "recording/capture/FakeCaptureBackend.h"
#include "recording/capture/FramePeriods.h"
#include "recording/capture/PulseRecordStream.h"
#include "recording/capture/PulseSoundHold.h"
#include "recording/media/SegmentWriter.h"

#include <QThread>

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/mainloop.h>
#include <pulse/simple.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <mutex>
#include <optional>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace vq::platform {

template <>
std::shared_ptr<CaptureBackend> makeDefaultService<CaptureBackend>()
{
    if (useFakes()) {
        return std::make_shared<recording::FakeCaptureBackend>();
    }
    return std::make_shared<recording::X11CaptureBackend>();
}

} // namespace vq::platform

namespace vq::recording {

namespace {

using Clock = std::chrono::steady_clock;
// The longest a segment's start waits for its sound (a sound server held off by a loaded machine).
constexpr std::chrono::milliseconds kSoundStartWait{500};

double millisecondsSince(Clock::time_point origin, Clock::time_point time)
{
    return std::chrono::duration<double, std::milli>(time - origin).count();
}

platform::PlatformError streamError(qlonglong code, const QString& text)
{
    return platform::PlatformError(platform::kScreenCaptureStreamErrorDomain, code, text);
}

// True when a sound server answers. Never starts one: the simple API alone would spawn a server
// where none runs.
bool soundServerRunning()
{
    pa_mainloop* loop = pa_mainloop_new();
    if (!loop) {
        return false;
    }
    pa_context* context = pa_context_new(pa_mainloop_get_api(loop), "Vorquell");
    bool ready = false;
    if (context && pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
        const auto deadline = Clock::now() + std::chrono::seconds(2);
        for (;;) {
            const pa_context_state_t state = pa_context_get_state(context);
            if (state == PA_CONTEXT_READY) {
                ready = true;
                break;
            }
            const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now()).count();
            if (!PA_CONTEXT_IS_GOOD(state) || left <= 0) {
                break;
            }
            // Sleeps until the server answers: the check runs on the main thread, and each step
            // of the handshake polled every few milliseconds added up to about 90 ms.
            if (pa_mainloop_prepare(loop, int(left)) < 0 || pa_mainloop_poll(loop) < 0
                || pa_mainloop_dispatch(loop) < 0) {
                break;
            }
        }
        pa_context_disconnect(context);
    }
    if (context) {
        pa_context_unref(context);
    }
    pa_mainloop_free(loop);
    return ready;
}

// One PulseAudio recording feeding one audio track of the writer. Each chunk is stamped with the
// time its first sample was captured, on the clock the frames are stamped with: the moment it is
// read, less the stream's latency and the chunk's own length. A monitor's latency is negative by
// as much as its sink has mixed ahead, so system sound lands where it is heard.
class AudioSource {
public:
    using Block = std::function<void(bool microphone, const int16_t*, std::size_t, int)>;
    AudioSource(const char* device, int track, std::function<void(const platform::PlatformError&)> failed,
                Block block = {})
        : m_microphone(device == nullptr), m_track(track), m_failed(std::move(failed)), m_block(std::move(block)),
          m_stream(device, "Screen recording", kFrames)
    {
    }
    ~AudioSource() { stop(); }
    // Waits, at most until the deadline, until the sound to be read first was heard a chunk's
    // length ago: a monitor's reported timing wavers by about that much, and a first chunk dated
    // after the first frame would open the track with silence. False at the deadline. Throws
    // PlatformError.
    bool awaitHeard(Clock::time_point deadline)
    {
        return m_stream.waitUntilHeard(double(kFrames) / 48000.0, deadline, m_stop);
    }
    // origin: when the segment's first frame is read; sound captured before it is cut.
    void start(Clock::time_point origin, SegmentWriter& writer)
    {
        m_thread = std::thread([this, origin, &writer] {
            std::vector<int16_t> buffer(kFrames * 2);
            int64_t chunk = 0;
            while (!m_stop) {
                std::optional<double> capturedAt;
                std::optional<PulseRecordStream::Latency> latency;
                try {
                    if (!m_stream.read(buffer.data(), kFrames, m_stop)) {
                        return;
                    }
                    // Without the server's timing, the chunk follows the track's previous one.
                    latency = m_stream.chunkLatency();
                    if (latency) {
                        capturedAt = std::chrono::duration<double>(latency->at - origin).count() - latency->seconds
                            - double(kFrames) / 48000.0;
                    }
                } catch (const platform::PlatformError& readError) {
                    if (!m_stop) {
                        m_failed(readError);
                    }
                    return;
                }
                if (lcCaptureTiming().isDebugEnabled()) {
                    if (latency) {
                        qCDebug(lcCaptureTiming).nospace()
                            << "sound " << m_track << " chunk " << chunk << " read "
                            << millisecondsSince(origin, latency->at) << " latency " << latency->seconds * 1000
                            << " stamp " << *capturedAt * 1000;
                    } else {
                        qCDebug(lcCaptureTiming).nospace() << "sound " << m_track << " chunk " << chunk << " unstamped";
                    }
                }
                ++chunk;
                if (m_block) {
                    m_block(m_microphone, buffer.data(), buffer.size(), 2);
                }
                try {
                    writer.writeAudio(m_track, buffer.data(), kFrames, capturedAt);
                } catch (const platform::PlatformError& writeError) {
                    m_failed(writeError);
                    return;
                }
            }
        });
    }
    void stop()
    {
        m_stop = true;
        if (m_thread.joinable()) {
            m_thread.join();
        }
    }

private:
    static constexpr int kFrames = 960; // 20 ms
    bool m_microphone;
    int m_track;
    std::function<void(const platform::PlatformError&)> m_failed;
    Block m_block;
    PulseRecordStream m_stream;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// Draws a premultiplied ARGB cursor over BGRX pixels, keeping what it covered for restore(). The
// cursor is asked for before the screen is read, so both answers come in one round trip.
class CursorOverlay {
public:
    static xcb_xfixes_get_cursor_image_cookie_t ask(xcb_connection_t* connection)
    {
        return xcb_xfixes_get_cursor_image(connection);
    }
    void draw(xcb_connection_t* connection, xcb_xfixes_get_cursor_image_cookie_t asked, uint8_t* pixels, int stride,
              const QRect& area)
    {
        m_saved.clear();
        const platform::XcbReply<xcb_xfixes_get_cursor_image_reply_t> reply(
            xcb_xfixes_get_cursor_image_reply(connection, asked, nullptr));
        if (!reply) {
            return;
        }
        const uint32_t* image = xcb_xfixes_get_cursor_image_cursor_image(reply.get());
        const int left = reply->x - reply->xhot - area.x();
        const int top = reply->y - reply->yhot - area.y();
        const int x0 = std::max(left, 0);
        const int y0 = std::max(top, 0);
        const int x1 = std::min(left + int(reply->width), area.width());
        const int y1 = std::min(top + int(reply->height), area.height());
        if (x0 < x1 && y0 < y1) {
            m_rect = QRect(x0, y0, x1 - x0, y1 - y0);
            m_saved.resize(static_cast<size_t>(m_rect.width()) * m_rect.height() * 4);
            for (int y = y0; y < y1; ++y) {
                uint8_t* row = pixels + static_cast<size_t>(y) * stride;
                std::memcpy(&m_saved[static_cast<size_t>(y - y0) * m_rect.width() * 4], row + x0 * 4,
                            static_cast<size_t>(m_rect.width()) * 4);
                for (int x = x0; x < x1; ++x) {
                    const uint32_t argb = image[(y - top) * reply->width + (x - left)];
                    const uint32_t alpha = argb >> 24;
                    if (alpha == 0) {
                        continue;
                    }
                    uint8_t* p = row + x * 4;
                    const uint32_t inverse = 255 - alpha;
                    p[0] = uint8_t((argb & 0xFF) + (p[0] * inverse + 127) / 255);
                    p[1] = uint8_t(((argb >> 8) & 0xFF) + (p[1] * inverse + 127) / 255);
                    p[2] = uint8_t(((argb >> 16) & 0xFF) + (p[2] * inverse + 127) / 255);
                }
            }
        }
    }
    void restore(uint8_t* pixels, int stride)
    {
        if (m_saved.empty()) {
            return;
        }
        for (int y = 0; y < m_rect.height(); ++y) {
            std::memcpy(pixels + static_cast<size_t>(m_rect.y() + y) * stride + m_rect.x() * 4,
                        &m_saved[static_cast<size_t>(y) * m_rect.width() * 4], static_cast<size_t>(m_rect.width()) * 4);
        }
        m_saved.clear();
    }

private:
    QRect m_rect;
    std::vector<uint8_t> m_saved;
};

} // namespace

struct X11CaptureStream::Session {
    platform::XcbConnection x; // made on the capture thread and used there only
    xcb_connection_t* const connection = x.get();
    platform::XcbShmImage picture{connection};
    xcb_damage_damage_t damage = 0;
    uint8_t damageEvent = 0;
    bool hasDamage = false;
    bool hasCursor = false;

    ~Session()
    {
        if (damage) {
            xcb_damage_destroy(connection, damage);
            xcb_flush(connection);
        }
    }

    void open(const QRect& area, bool cursor)
    {
        if (!x.isConnected()) {
            throw streamError(-1, QStringLiteral("cannot connect to the X server"));
        }
        if (!platform::XcbShmImage::serverSupports(connection)) {
            throw streamError(-1, QStringLiteral("the X server has no MIT-SHM"));
        }
        if (const auto failure = picture.reserve(area.size())) {
            throw streamError(failure->code, failure->reason);
        }

        const xcb_query_extension_reply_t* damageExtension = xcb_get_extension_data(connection, &xcb_damage_id);
        if (damageExtension && damageExtension->present) {
            platform::XcbReply<xcb_damage_query_version_reply_t>(
                xcb_damage_query_version_reply(connection, xcb_damage_query_version(connection, 1, 1), nullptr));
            damage = xcb_generate_id(connection);
            xcb_damage_create(connection, damage, x.root(), XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
            damageEvent = damageExtension->first_event + XCB_DAMAGE_NOTIFY;
            hasDamage = true;
        }
        if (cursor) {
            const xcb_query_extension_reply_t* fixes = xcb_get_extension_data(connection, &xcb_xfixes_id);
            if (fixes && fixes->present) {
                platform::XcbReply<xcb_xfixes_query_version_reply_t>(
                    xcb_xfixes_query_version_reply(connection, xcb_xfixes_query_version(connection, 4, 0), nullptr));
                hasCursor = true;
            }
        }
        xcb_flush(connection);
    }

    // True when the screen may have changed since the last call (always without XDamage).
    bool takeDamage()
    {
        if (!hasDamage) {
            return true;
        }
        bool damaged = false;
        while (const platform::XcbReply<xcb_generic_event_t> event{xcb_poll_for_event(connection)}) {
            if ((event->response_type & 0x7F) == damageEvent) {
                damaged = true;
            }
        }
        if (damaged) {
            // Sent with the grab that follows: a flush of its own would cost a write a frame.
            xcb_damage_subtract(connection, damage, XCB_NONE, XCB_NONE);
        }
        return damaged;
    }

    void grab(const QRect& area)
    {
        if (!picture.read(x.root(), area)) {
            throw streamError(-1,
                              xcb_connection_has_error(connection) ? QStringLiteral("the X server connection was lost")
                                                                   : QStringLiteral("the screen could not be read"));
        }
    }
};

X11CaptureStream::X11CaptureStream(platform::CaptureStreamConfiguration configuration, QRect pixelRect,
                                   platform::CaptureStreamCallbacks callbacks)
    : m_configuration(std::move(configuration)), m_pixelRect(pixelRect), m_callbacks(std::move(callbacks))
{
}

X11CaptureStream::~X11CaptureStream()
{
    m_stop = true;
    if (m_thread.joinable()) {
        if (m_thread.get_id() == std::this_thread::get_id()) {
            m_thread.detach();
        } else {
            m_thread.join();
        }
    }
}

void X11CaptureStream::startCapture(Completion done)
{
    std::lock_guard lock(m_mutex);
    if (m_running || m_ended) {
        std::thread([done = std::move(done)] {
            done(streamError(-1, QStringLiteral("the stream was already used")));
        }).detach();
        return;
    }
    m_running = true;
    m_thread = std::thread([this, done = std::move(done)]() mutable { run(std::move(done)); });
}

void X11CaptureStream::stopCapture(Completion done)
{
    bool running = false;
    {
        std::lock_guard lock(m_mutex);
        running = m_running && !m_ended;
        if (running) {
            // A stop asked for while another is under way: each caller hears when it is done.
            m_stopDone = m_stopDone
                ? platform::CaptureStream::Completion(
                    [first = std::move(m_stopDone), then = done](std::optional<platform::PlatformError> error) {
                        first(error);
                        if (then) {
                            then(error);
                        }
                    })
                : done;
        }
    }
    m_stop = true;
    if (!running) {
        std::thread([done = std::move(done)] {
            if (done) {
                done(std::nullopt);
            }
        }).detach();
    }
}

void X11CaptureStream::run(Completion done)
{
    Session session;
    std::unique_ptr<SegmentWriter> writer;
    std::vector<std::unique_ptr<AudioSource>> audio;
    std::atomic<bool> audioFailed{false};
    std::optional<platform::PlatformError> audioError;
    std::mutex audioErrorMutex;
    auto onAudioFailure = [&](const platform::PlatformError& error) {
        std::lock_guard lock(audioErrorMutex);
        if (!audioError) {
            audioError = error;
        }
        audioFailed = true;
    };
    const QRect area = m_pixelRect;
    try {
        session.open(area, m_configuration.showsCursor);
        // The sound streams connect first: the time they need until their sound has been heard
        // (see below) then passes while the encoders open, not after it.
        int track = 0;
        if (m_configuration.capturesAudio) {
            audio.push_back(
                std::make_unique<AudioSource>("@DEFAULT_MONITOR@", track++, onAudioFailure, m_callbacks.audioBlock));
        }
        if (m_configuration.capturesMicrophone) {
            audio.push_back(std::make_unique<AudioSource>(nullptr, track++, onAudioFailure, m_callbacks.audioBlock));
        }
        const Clock::time_point opening = Clock::now();
        writer = SegmentWriter::open(segmentWriterSettings(m_configuration));
        // A first read of the screen is slow (the X server and this process fault in the shared
        // pages: 40 ms at 1920x1080 under load), and as the first frame it made the second one
        // late by a frame period at 60 a second. Read once here, beside the wait for the sound.
        session.grab(area);
        // A monitor hands out its first sound as far ahead of its playing as the sink mixes: a clock
        // started at once would begin before any sound and the recording in silence. It starts
        // once every track holds sound heard by then (a few tens of milliseconds).
        const Clock::time_point asked = Clock::now();
        qCDebug(lcCaptureTiming).nospace()
            << "encoders open and the screen read after " << millisecondsSince(opening, asked) << " ms";
        for (auto& source : audio) {
            if (!source->awaitHeard(asked + kSoundStartWait)) {
                qCInfo(lcRecording) << "sound track not caught up at the start: the segment may begin silent";
            }
        }
        if (!audio.empty()) {
            qCDebug(lcCaptureTiming).nospace()
                << "sound heard after " << millisecondsSince(asked, Clock::now()) << " ms";
        }
    } catch (const platform::PlatformError& error) {
        {
            std::lock_guard lock(m_mutex);
            m_ended = true;
        }
        done(error);
        return;
    }
    done(std::nullopt);

    const int fps = m_configuration.framesPerSecond;
    const int stride = area.width() * 4;
    CursorOverlay cursor;
    std::optional<platform::PlatformError> failure; // the writer failed
    std::optional<platform::PlatformError> lost; // the stream ended without being asked
    // One clock for picture and sound: time zero is the reading of the first frame, every frame
    // is stamped with the period in which its pixels were read and every chunk of sound with its
    // capture.
    const Clock::time_point origin = Clock::now();
    qCDebug(lcCaptureTiming).noquote().nospace()
        << "segment clock starts at "
        << QString::number(std::chrono::duration<double>(origin.time_since_epoch()).count(), 'f', 6) << " s";
    for (auto& source : audio) {
        source->start(origin, *writer);
    }
    const FramePeriods periods(origin, fps);
    int64_t lastFrame = -1;
    bool first = true;
    const int64_t maxLag = std::max(1, fps / 4); // a quarter of a second
    while (!m_stop) {
        if (audioFailed) {
            std::lock_guard lock(audioErrorMutex);
            failure = audioError;
            break;
        }
        const Clock::time_point readAt = first ? origin : Clock::now();
        try {
            // A screen without damage still shows the picture held: it stands for this moment.
            Clock::time_point answeredAt = readAt;
            const bool damaged = session.takeDamage() || first;
            std::optional<xcb_xfixes_get_cursor_image_cookie_t> cursorAsked;
            if (session.hasCursor) {
                cursorAsked = CursorOverlay::ask(session.connection);
            }
            if (damaged) {
                session.grab(area);
                answeredAt = Clock::now();
                ++m_statistics.grabs;
            }
            // The first frame is time zero, however long its grab took.
            const int64_t frame = first ? 0 : periods.periodOf(readAt, answeredAt, lastFrame + 1);
            if (answeredAt != readAt && lcCaptureTiming().isDebugEnabled()) {
                qCDebug(lcCaptureTiming).nospace()
                    << "frame " << frame << " stamp " << frame * 1000.0 / fps << " read "
                    << millisecondsSince(origin, readAt) << " answered " << millisecondsSince(origin, answeredAt);
            }
            if (cursorAsked) {
                cursor.draw(session.connection, *cursorAsked, session.picture.pixels(), stride, area);
            }
            bool taken = false;
            try {
                // A busy encoder is waited for as long as the capture may lag; only a frame it
                // still has no room for by then is dropped.
                std::optional<Clock::time_point> dropAfter;
                if (!first) {
                    dropAfter = periods.start(frame + maxLag);
                }
                taken =
                    writer->writeVideo(session.picture.pixels(), stride, area.width(), area.height(), frame, dropAfter);
            } catch (const platform::PlatformError& error) {
                failure = error;
                break;
            }
            cursor.restore(session.picture.pixels(), stride);
            if (frame - lastFrame > 1) {
                qCDebug(lcCaptureTiming).nospace() << "frames " << lastFrame + 1 << " to " << frame - 1
                                                   << " dropped: read " << millisecondsSince(origin, readAt);
            }
            m_statistics.framesDropped += frame - lastFrame - 1;
            ++(taken ? m_statistics.framesEncoded : m_statistics.framesDropped);
            if (!taken) {
                ++m_statistics.encoderBehind;
            }
            lastFrame = frame;
        } catch (const platform::PlatformError& error) {
            lost = error;
            break;
        }
        if (first) {
            first = false;
            if (m_callbacks.recordingStarted) {
                m_callbacks.recordingStarted();
            }
        }
        // The next period's start; a thread that fell behind reads at once, and the periods it
        // missed stay empty (the picture holds) rather than being filled with later moments.
        const auto due = periods.start(lastFrame + 1);
        while (!m_stop && Clock::now() < due) {
            std::this_thread::sleep_until(std::min(due, Clock::now() + std::chrono::milliseconds(20)));
        }
    }
    for (auto& source : audio) {
        source->stop();
    }
    std::optional<platform::PlatformError> closeError;
    try {
        writer->finish();
    } catch (const platform::PlatformError& error) {
        closeError = error;
    }
    Completion stopDone;
    {
        std::lock_guard lock(m_mutex);
        m_ended = true;
        stopDone = std::move(m_stopDone);
    }
    qCInfo(lcRecording) << "segment" << m_configuration.outputPath << "frames" << m_statistics.framesEncoded.load()
                        << "dropped" << m_statistics.framesDropped.load() << "encoder behind"
                        << m_statistics.encoderBehind.load() << "grabs" << m_statistics.grabs.load();
    if (stopDone) {
        stopDone(std::nullopt);
    }
    if (failure || closeError) {
        if (m_callbacks.recordingFailed) {
            m_callbacks.recordingFailed(failure ? *failure : *closeError);
        }
        return;
    }
    if (lost && m_callbacks.streamStopped) {
        m_callbacks.streamStopped(*lost);
    }
    if (m_callbacks.recordingFinished) {
        m_callbacks.recordingFinished();
    }
}

platform::CaptureBackend::Capabilities X11CaptureBackend::capabilities() const
{
    Capabilities capabilities;
    // Software HEVC keeps up with 4K at 60 frames only on large machines; elsewhere H.264.
    capabilities.hevc = avcodec_find_encoder_by_name("libx265") != nullptr && QThread::idealThreadCount() >= 16;
    return capabilities;
}

bool X11CaptureBackend::microphoneAvailable()
{
    if (!soundServerRunning()) {
        return false;
    }
    const pa_sample_spec format{PA_SAMPLE_S16LE, 48000, 2};
    int error = 0;
    pa_simple* probe = pa_simple_new(nullptr, "Vorquell", PA_STREAM_RECORD, nullptr, "Microphone check", &format,
                                     nullptr, nullptr, &error);
    if (!probe) {
        return false;
    }
    pa_simple_free(probe);
    return true;
}

namespace {

// The default input read in blocks of 1024 mono frames until the tap goes. The tap goes on the
// main thread as a recording begins, while a read may wait on the sound server for a block (a
// stream just connected has waited 230 ms): the reading thread is left to end by itself after its
// read, and hands out nothing once the tap is gone.
class PulseMicrophoneTap final : public platform::MicrophoneTap {
public:
    PulseMicrophoneTap(pa_simple* simple, std::function<void(const float*, std::size_t)> block)
        : m_state(std::make_shared<State>())
    {
        m_state->block = std::move(block);
        std::thread([state = m_state, simple] {
            std::vector<float> buffer(1024);
            for (;;) {
                int error = 0;
                const bool read = pa_simple_read(simple, buffer.data(), buffer.size() * sizeof(float), &error) >= 0;
                std::lock_guard lock(state->mutex);
                if (!state->block) {
                    break; // the tap is gone (perhaps the program too): nothing more is said
                }
                if (!read) {
                    qCDebug(lcRecording) << "microphone preview ended:" << pa_strerror(error);
                    break;
                }
                state->block(buffer.data(), buffer.size());
            }
            pa_simple_free(simple);
        }).detach();
    }
    ~PulseMicrophoneTap() override
    {
        std::lock_guard lock(m_state->mutex);
        m_state->block = nullptr;
    }

private:
    struct State {
        std::mutex mutex;
        std::function<void(const float*, std::size_t)> block; // none once the tap is gone
    };
    std::shared_ptr<State> m_state;
};

} // namespace

std::unique_ptr<platform::MicrophoneTap>
X11CaptureBackend::tapMicrophone(std::function<void(const float*, std::size_t)> block)
{
    if (!soundServerRunning()) {
        return nullptr;
    }
    const pa_sample_spec format{PA_SAMPLE_FLOAT32LE, 48000, 1};
    pa_buffer_attr attributes{};
    attributes.maxlength = static_cast<uint32_t>(-1);
    attributes.fragsize = 1024 * sizeof(float);
    int error = 0;
    pa_simple* simple = pa_simple_new(nullptr, "Vorquell", PA_STREAM_RECORD, nullptr, "Microphone preview", &format,
                                      nullptr, &attributes, &error);
    if (!simple) {
        qCDebug(lcRecording) << "no microphone preview:" << pa_strerror(error);
        return nullptr;
    }
    return std::make_unique<PulseMicrophoneTap>(simple, std::move(block));
}

std::unique_ptr<platform::SystemSoundHold> X11CaptureBackend::holdSystemSound()
{
    return std::make_unique<PulseSoundHold>();
}

QList<quint32> X11CaptureBackend::displayIDs()
{
    QList<quint32> ids;
    for (const platform::ScreenRef& screen : platform::service<platform::Screens>().screens()) {
        if (screen && screen->displayNumber) {
            ids.append(*screen->displayNumber);
        }
    }
    return ids;
}

std::shared_ptr<platform::CaptureStream>
X11CaptureBackend::createStream(const platform::CaptureStreamConfiguration& configuration,
                                platform::CaptureStreamCallbacks callbacks)
{
    QRect pixels;
    for (const platform::ScreenRef& screen : platform::service<platform::Screens>().screens()) {
        if (!screen || screen->displayNumber != configuration.displayID) {
            continue;
        }
        const double scale = screen->backingScaleFactor > 0 ? screen->backingScaleFactor : 1.0;
        QPointF origin;
        if (screen->qscreen) {
            origin = QPointF(screen->qscreen->geometry().topLeft()) * scale;
        }
        const QRectF r = configuration.sourceRect;
        pixels = QRect(int(std::lround(origin.x() + r.x() * scale)), int(std::lround(origin.y() + r.y() * scale)),
                       int(std::lround(r.width() * scale)), int(std::lround(r.height() * scale)));
        break;
    }
    return std::make_shared<X11CaptureStream>(configuration, pixels, std::move(callbacks));
}

} // namespace vq::recording
