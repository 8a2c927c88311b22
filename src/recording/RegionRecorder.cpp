/*
 * Drives one screen recording from its settings to a saved file. Requests go through the table in
 * m_run, and handle() runs the effect. Starting and resuming open a new capture stream with its
 * own segment file; the stream's callbacks are queued to the main thread, where they move the
 * phase on. Saving moves a single segment as it is or merges several. A watchdog limits the waits
 * for starting, pausing and saving. The session ends in finish(), cancel() or completeRecording(),
 * and teardown() lets only the first of them through.
 */
#include "recording/RegionRecorder.h"

#include "foundation/AppFeedback.h"
#include "foundation/Localized.h"
#include "foundation/MemoryRelief.h"
#include "foundation/PermissionError.h"
#include "foundation/PirkError.h"
#include "foundation/StandardDefaults.h"
#include "foundation/Weakly.h"
#include "platform/Clock.h"
#include "platform/Mounts.h"
#include "platform/Preferences.h"
#include "platform/Services.h"
#include "recording/RecordingLog.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QThreadPool>

#include <cmath>
#include <sys/stat.h>

namespace vq::recording {

namespace {

// Seconds a step may take before its watchdog ends the wait. Finalising gets the longest, because
// it may have to join several segments.
constexpr double kStartTimeout = 12.0;
constexpr double kPauseTimeout = 12.0;
constexpr double kStopTimeout = 20.0;
constexpr double kFinaliseTimeout = 60.0;

const QColor kAmber(245, 166, 35);
const QColor kAlertRed(0xFF, 0x45, 0x3A);

platform::Clock& clock()
{
    return platform::service<platform::Clock>();
}

// Takes a key marked with textKey, so the text-table check sees it.
RecordingFailure failureOf(const char* key)
{
    return RecordingFailure::fromMessage(foundation::localized(QString::fromUtf8(key)));
}

// A callback for another thread: each call runs f(recorder, arguments...) on the main thread,
// unless the recorder is gone by then. Made on the main thread.
template <class F>
auto onMain(RegionRecorder& recorder, F f)
{
    // The weak guard is made here and only copied into the queued call, so the other thread never
    // touches the recorder. The call is posted to the application object for the same reason: the
    // recorder may already be gone when the callback comes. Arguments are taken by value and so
    // outlive the callback.
    return [guarded = foundation::weakly(recorder, std::move(f))](auto... arguments) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [guarded, arguments...] { guarded(arguments...); }, Qt::QueuedConnection);
    };
}

} // namespace

// Rebuilds the platform error from the stored fields, because the shared permission check takes
// one. A failure without a domain never counts as a withdrawn permission.
bool RecordingFailure::isPermissionWithdrawn() const
{
    return !domain.isEmpty()
        && foundation::isScreenCapturePermissionError(platform::PlatformError(domain, code, message));
}

bool RecordingFailure::isUserStopped() const
{
    return domain == platform::kScreenCaptureStreamErrorDomain && code == platform::kCaptureUserStoppedCode;
}

// m_quality reads m_options because options has been moved from by then, so m_options must be
// declared before it. The constructor throws PirkError when the area is unusable. That includes a
// missing screen: its size is empty, so nothing is left after clipping.
RegionRecorder::RegionRecorder(Options options, QObject* parent)
    : QObject(parent), m_options(std::move(options)), m_quality(m_options.quality)
{
    const platform::ScreenRef& screen = m_options.screen;
    m_capturedScreenSize = screen ? screen->frame.size() : QSizeF();
    m_capturedBackingScale = screen ? screen->backingScaleFactor : 0.0;
    m_displayID = screen && screen->displayNumber ? *screen->displayNumber : 0;
    m_geometry = makeRecordingGeometry(m_options.captureRect, m_capturedScreenSize, m_capturedBackingScale, m_quality);

    const platform::Preferences& preferences = foundation::standardDefaults();
    m_systemAudio = preferences.boolValue(kRecordingSystemAudioKey, false);
    m_microphone = preferences.boolValue(kRecordingMicrophoneKey, false);
    m_showCursor = preferences.boolValue(kRecordingShowCursorKey, true);
    // Without a microphone the switch starts off; the preference keeps its value.
    if (m_microphone && !platform::service<platform::CaptureBackend>().microphoneAvailable()) {
        m_microphone = false;
    }
    m_chrome.action = {foundation::localized(QStringLiteral("开始录屏")), m_options.shortcutLabel, false, true, true};
    m_chrome.pause = {foundation::localized(QStringLiteral("暂停")), QString(), false, false, false};
    m_chrome.setStatus(foundation::localized(QStringLiteral("准备录屏")));
    // A hold handed over in the options is taken before updateSoundHold() runs. That call keeps it
    // when audio is wanted, so there is no gap, and drops it otherwise.
    m_soundHold = std::move(m_options.soundHold);
    updateSoundHold();
}

// A recorder destroyed in the middle of a session still gives back its silent hold. After
// teardown() the flag is down and this does nothing.
RegionRecorder::~RegionRecorder()
{
    releaseSilentHold();
}

// Minutes do not roll over into hours: 3725.9 seconds gives 62:05. A negative value gives 00:00.
QString RegionRecorder::elapsedText(double seconds)
{
    const auto whole = static_cast<long long>(std::trunc(std::max(seconds, 0.0)));
    return QString::asprintf("%02lld:%02lld", whole / 60, whole % 60);
}

QString RegionRecorder::summaryText() const
{
    QString audio;
    if (m_systemAudio && m_microphone) {
        audio = foundation::localized(QStringLiteral("含系统声音与麦克风"));
    } else if (m_systemAudio) {
        audio = foundation::localized(QStringLiteral("含系统声音"));
    } else if (m_microphone) {
        audio = foundation::localized(QStringLiteral("含麦克风"));
    } else {
        audio = foundation::localized(QStringLiteral("无声"));
    }
    return foundation::localized(QStringLiteral("输出 {0} × {1} px · {2} 帧 · {3}"),
                                 {qlonglong(m_geometry.outputSize.width()), qlonglong(m_geometry.outputSize.height()),
                                  recordingPreset(m_quality).framesPerSecond, audio});
}

QString RegionRecorder::outputSizeText() const
{
    return QStringLiteral("%1 × %2 px")
        .arg(qlonglong(m_geometry.outputSize.width()))
        .arg(qlonglong(m_geometry.outputSize.height()));
}

// The session folder joins the list once prepare() has made it, so a caller can tell which disks
// the recording depends on.
QStringList RegionRecorder::volumePaths() const
{
    QStringList paths{QDir::cleanPath(m_options.destination)};
    if (m_sessionFolder) {
        paths.append(QDir::cleanPath(*m_sessionFolder));
    }
    return paths;
}

// During a session this changes the switch and the preference only. The segments use the copies
// that beginSession() took, and so does updateSoundHold(). The same holds for the microphone and
// the cursor.
void RegionRecorder::setSystemAudio(bool on)
{
    if (m_systemAudio == on) {
        return;
    }
    m_systemAudio = on;
    foundation::standardDefaults().setValue(kRecordingSystemAudioKey, on);
    updateSoundHold();
}

void RegionRecorder::setMicrophone(bool on)
{
    // Without a device the switch cannot go on. Asking for it while it is off then returns below,
    // and the stored preference stays as it was.
    const bool effective = on && platform::service<platform::CaptureBackend>().microphoneAvailable();
    if (m_microphone == effective) {
        return;
    }
    m_microphone = effective;
    foundation::standardDefaults().setValue(kRecordingMicrophoneKey, effective);
    updateSoundHold();
    // The level preview belongs to the ready phase; later the capture stream delivers the
    // microphone's levels.
    if (phase() == RecordingPhase::ready) {
        if (effective) {
            m_audioMeter.startMicrophonePreview();
        } else {
            m_audioMeter.stopMicrophonePreview();
        }
    }
}

void RegionRecorder::setShowCursor(bool on)
{
    if (m_showCursor == on) {
        return;
    }
    m_showCursor = on;
    foundation::standardDefaults().setValue(kRecordingShowCursorKey, on);
}

void RegionRecorder::setShortcutLabel(const QString& label)
{
    if (m_options.shortcutLabel == label) {
        return;
    }
    m_options.shortcutLabel = label;
    // In later phases the new label shows up when the action button is next filled in, by
    // recordingStarted() or showPausedLook().
    if (phase() == RecordingPhase::ready) {
        changeChrome([&](RecordingChrome& c) { c.action.shortcut = label; });
    }
}

QRectF RegionRecorder::captureFrame() const
{
    const QRectF screenFrame = m_options.screen ? m_options.screen->frame : QRectF();
    const QRectF& rect = m_geometry.rect;
    // The area counts down from the display's top edge, while the screen frame counts up, so y is
    // taken from the frame's upper edge. On a 1920 x 1080 screen at the origin, an area at (100,
    // 50) of 400 x 300 has its lower edge at 350 and gets y = 1080 - 350 = 730.
    return QRectF(screenFrame.left() + rect.left(), screenFrame.bottom() - rect.bottom(), rect.width(), rect.height());
}

QRectF RegionRecorder::borderFrame() const
{
    const QRectF capture = captureFrame();
    // The border lies 6 points outside the area on each side. A full-screen area has no room
    // around it, so there the two frames are the same.
    return m_options.fullScreen ? capture : capture.adjusted(-6, -6, 6, 6);
}

void RegionRecorder::present()
{
    if (phase() == RecordingPhase::ready && m_microphone) {
        m_audioMeter.startMicrophonePreview();
    }
    Q_EMIT showRequested();
}

void RegionRecorder::switchToFullScreen()
{
    if (phase() != RecordingPhase::ready || m_options.fullScreen) {
        return;
    }
    const QRectF whole(QPointF(0, 0), m_capturedScreenSize);
    // Computed before the options change: if it throws, the recorder keeps its old area.
    m_geometry = makeRecordingGeometry(whole, m_capturedScreenSize, m_capturedBackingScale, m_quality);
    m_options.captureRect = whole;
    m_options.fullScreen = true;
    Q_EMIT chromeChanged(); // the summary line follows
    Q_EMIT geometryChanged();
}

// Finds the recorder's display again by its number and acts by phase. A session under way is
// stopped and saved when the display is gone or has a new size or scale, because its stream was
// set up for the old ones. A ready session is fitted to the new size or cancelled. One that is
// saving goes on, since it no longer needs the display.
ScreenChangeOutcome RegionRecorder::handleScreenChange(const QList<platform::ScreenRef>& screens)
{
    if (phase() == RecordingPhase::finished) {
        return {};
    }
    platform::ScreenRef found;
    for (const platform::ScreenRef& candidate : screens) {
        if (candidate && candidate->displayNumber && *candidate->displayNumber == m_displayID) {
            found = candidate;
            break;
        }
    }
    const bool running = phase() != RecordingPhase::ready && phase() != RecordingPhase::saving;
    if (!found) {
        if (running) {
            // While a segment starts or closes this stop is only held, and it runs once that step
            // completes.
            stop();
            return {ScreenChangeOutcome::message,
                    foundation::localized(QStringLiteral("录屏显示器已断开，正在保存已录制内容"))};
        }
        if (phase() == RecordingPhase::ready) {
            finish(std::nullopt, true, false);
            return {ScreenChangeOutcome::message,
                    foundation::localized(QStringLiteral("录屏显示器已断开，已取消录屏"))};
        }
        return {};
    }
    const QSizeF size = found->frame.size();
    // Differences of up to half a point in size, and up to 0.01 in scale below, count as no
    // change.
    const bool sizeChanged = std::abs(size.width() - m_capturedScreenSize.width()) > 0.5
        || std::abs(size.height() - m_capturedScreenSize.height()) > 0.5;
    m_options.screen = found;
    if (running) {
        if (std::abs(found->backingScaleFactor - m_capturedBackingScale) > 0.01 || sizeChanged) {
            stop();
            return {ScreenChangeOutcome::message,
                    foundation::localized(QStringLiteral("屏幕分辨率已变化，已自动停止并保存录屏"))};
        }
        // Size and scale are the same, but the display may have moved, so the frames are placed
        // again from the new screen stored above.
        Q_EMIT geometryChanged();
        return {ScreenChangeOutcome::refitted, {}};
    }
    if (phase() == RecordingPhase::saving) {
        return {};
    }
    const QString refit = foundation::localized(QStringLiteral("屏幕分辨率已变化，请重新框选录屏区域"));
    const QRectF bounds(QPointF(0, 0), size);
    // Keeps the part of the old area that still lies on the display. On a display shrunk to 1280 x
    // 720, an area from x = 1260 with a width of 400 keeps 20 points, which is under 32, so the
    // session ends.
    QRectF rect = m_options.fullScreen ? bounds : m_options.captureRect.normalized().intersected(bounds);
    if (rect.isEmpty() || rect.width() < 32 || rect.height() < 32) {
        finish(std::nullopt, true, false);
        return {ScreenChangeOutcome::message, refit};
    }
    try {
        m_geometry = makeRecordingGeometry(rect, size, found->backingScaleFactor, m_quality);
    } catch (const foundation::PirkError&) {
        finish(std::nullopt, true, false);
        return {ScreenChangeOutcome::message, refit};
    }
    m_options.captureRect = rect;
    m_capturedScreenSize = size;
    m_capturedBackingScale = found->backingScaleFactor;
    Q_EMIT chromeChanged(); // the summary line follows
    Q_EMIT geometryChanged();
    return {ScreenChangeOutcome::refitted, {}};
}

void RegionRecorder::setQuality(RecordingQuality quality)
{
    if (phase() != RecordingPhase::ready) {
        return;
    }
    // Computed first, so a throw leaves the old quality and the preference in place.
    m_geometry = makeRecordingGeometry(m_options.captureRect, m_capturedScreenSize, m_capturedBackingScale, quality);
    m_quality = quality;
    saveRecordingQualitySetting(foundation::standardDefaults(), quality);
}

void RegionRecorder::setPhase(RecordingPhase phase)
{
    // Signals real changes only. Slots connected directly run before this returns, so the phase
    // may already be another one when the caller goes on.
    if (m_run.enter(phase)) {
        Q_EMIT phaseChanged(phase);
    }
}

void RegionRecorder::changeChrome(const std::function<void(RecordingChrome&)>& change)
{
    // Fields changed in one call reach the listeners as a single update.
    change(m_chrome);
    Q_EMIT chromeChanged();
}

void RegionRecorder::setBorder(bool recording, bool paused)
{
    changeChrome([&](RecordingChrome& c) {
        c.borderRecording = recording;
        c.borderPaused = paused;
    });
}

void RegionRecorder::post(std::function<void()> work)
{
    // Queued on the recorder itself, so Qt drops the work when the recorder is destroyed first.
    // That is why the posted lambdas may capture this.
    QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
}

// Requests.

void RegionRecorder::begin()
{
    handle(RecordingRequest::begin);
}

void RegionRecorder::stop()
{
    handle(RecordingRequest::stop);
}

void RegionRecorder::pause()
{
    handle(RecordingRequest::pause);
}

void RegionRecorder::resume()
{
    handle(RecordingRequest::resume);
}

void RegionRecorder::handle(RecordingRequest request)
{
    // request() stores or drops the held request but leaves the phase alone. The effect methods
    // below enter the row's phase themselves.
    const RecordingTransition row = m_run.request(request);
    switch (row.effect) {
    case RecordingEffect::ignore:
    case RecordingEffect::hold:
        return;
    case RecordingEffect::prepare:
        beginSession();
        break;
    case RecordingEffect::stopCapture:
        stopCapture();
        break;
    case RecordingEffect::pauseCapture:
        pauseCapture();
        break;
    case RecordingEffect::saveAtOnce:
        saveWhilePaused();
        break;
    case RecordingEffect::startNext:
        startNextSegment();
        break;
    }
    // A slot called by the effect's signals may have ended the session already, so finished is
    // accepted as well.
    Q_ASSERT(phase() == row.to || phase() == RecordingPhase::finished);
}

// Begin and its preparation.

void RegionRecorder::beginSession()
{
    // Resets what an earlier attempt could have left and shows the starting look. The checks
    // themselves come later, in prepare().
    setPhase(RecordingPhase::starting);
    m_accumulatedElapsed = 0;
    m_segmentStartedAt.reset();
    m_completedSegments.clear();
    m_segmentIndex = 0;
    m_hasBegunSession = false;
    changeChrome([&](RecordingChrome& c) {
        c.showAudioToggles = false;
        c.setStatus(foundation::localized(QStringLiteral("正在开始…")));
        c.action.enabled = false;
        c.cancelShown = false;
        c.pause = {foundation::localized(QStringLiteral("暂停")), QString(), false, false, false};
    });
    Q_EMIT beginStarted();
    // The recording reads the microphone itself from now on.
    m_audioMeter.stopMicrophonePreview();
    // The session works from these copies, so a switch flipped while it runs changes no segment,
    // not even one recorded after a pause.
    m_wantsSystemAudioAtStart = m_systemAudio;
    m_wantsMicrophoneAtStart = m_microphone;
    m_wantsCursorAtStart = m_showCursor;
    // Has to follow the copies: the phase is no longer ready, so updateSoundHold() now reads them
    // instead of the switches.
    updateSoundHold();
    if (m_wantsSystemAudioAtStart) {
        // The monitor of the sound output would record the program's own sounds.
        foundation::AppFeedback::shared().holdSoundsSilent();
        // Remembers that a hold was taken, so releaseSilentHold() gives it back once and never
        // without need.
        m_holdsSoundsSilent = true;
    }
    // Control returns to the event loop first, and cancel() may come in between, which is why
    // prepare() looks at the phase again.
    post([this] { prepare(); });
}

void RegionRecorder::prepare()
{
    if (phase() != RecordingPhase::starting) {
        return;
    }
    try {
        // Linux has no microphone permission: only the device has to exist.
        if (m_wantsMicrophoneAtStart && !platform::service<platform::CaptureBackend>().microphoneAvailable()) {
            throw foundation::PirkError(
                foundation::localized(QStringLiteral("未检测到麦克风，请先连接耳机或关闭麦克风开关再录屏。")));
        }
        const QString destination = m_options.destination;
        // The volume is checked before the folder is made. Making the path while its disk is not
        // connected could create ordinary folders where the disk should appear.
        checkRecordingVolume(destination, kRecordingRequiredFreeBytes, platform::service<platform::Mounts>(),
                             m_capacityProbe);
        if (!QDir().mkpath(destination)) {
            throw platform::PlatformError(platform::kFileErrorDomain, errno ? errno : EIO,
                                          QStringLiteral("cannot create ") + destination);
        }
        if (!QFileInfo(destination).isWritable()) {
            throw foundation::PirkError(foundation::localized(
                QStringLiteral("录屏保存位置不可写，请在菜单「录屏 → 录屏设置」里更换保存位置。")));
        }
        m_sessionFolder = makeRecordingSessionFolder(destination);
    } catch (const foundation::PirkError& error) {
        finish(RecordingFailure::fromMessage(error.message()), false, false);
        return;
    } catch (const platform::PlatformError& error) {
        finish(RecordingFailure::fromPlatform(error), false, false);
        return;
    }
    // No segment has been recorded at this point, so a failure ends the session. A resume passes
    // resumeFailed() instead, which can still save earlier segments.
    startSegment(RecordingPhase::starting, [this](const RecordingFailure& failure) {
        if (phase() == RecordingPhase::starting) {
            finish(failure, false, false);
        }
    });
}

// Starts one capture stream that writes the next segment, either for a first start or for a
// resume, as expected tells. onFailure runs on the main thread: directly for a failure found here,
// later for one that startCapture() reports. After a successful start recordingStarted() takes
// over.
void RegionRecorder::startSegment(RecordingPhase expected, std::function<void(const RecordingFailure&)> onFailure)
{
    if (phase() != expected) {
        return;
    }
    // Armed first, so it covers the whole start until recordingStarted() or an end of the session
    // cancels it.
    armWatchdog(kStartTimeout, expected, [this, expected] {
        // A resume that hangs still has the segments from before the pause, so these are saved
        // instead of reporting a failure.
        if (expected == RecordingPhase::resuming && !usableSegments(m_completedSegments).isEmpty()) {
            savingStep();
            finalize();
        } else {
            finish(failureOf(foundation::textKey("录屏启动超时，请重试。")), false, false);
        }
    });
    if (!m_sessionFolder) {
        onFailure(failureOf(foundation::textKey("录屏临时目录不可用，请重试。")));
        return;
    }
    const QString segment = QDir(*m_sessionFolder).filePath(segmentFileName(m_segmentIndex));
    // The number is used up even when this start fails, so no later segment takes an earlier one's
    // name. The first segment is segment_000.mp4 and the one after a resume is segment_001.mp4.
    ++m_segmentIndex;

    auto& backend = platform::service<platform::CaptureBackend>();
    QList<quint32> displays;
    try {
        displays = backend.displayIDs();
    } catch (const platform::PlatformError& error) {
        onFailure(RecordingFailure::fromPlatform(error));
        return;
    }
    if (phase() != expected) {
        return;
    }
    if (!displays.contains(m_displayID)) {
        onFailure(failureOf(foundation::textKey("录屏显示器已断开，请重新选择。")));
        return;
    }
    const platform::CaptureBackend::Capabilities capabilities = backend.capabilities();
    platform::CaptureStreamConfiguration configuration;
    configuration.displayID = m_displayID;
    configuration.sourceRect = m_geometry.rect;
    // Both sides are already even whole numbers from makeRecordingGeometry(), so the conversion to
    // int cuts nothing off.
    configuration.outputSize = QSize(int(m_geometry.outputSize.width()), int(m_geometry.outputSize.height()));
    configuration.framesPerSecond = recordingPreset(m_quality).framesPerSecond;
    configuration.showsCursor = m_wantsCursorAtStart;
    configuration.capturesAudio = m_wantsSystemAudioAtStart;
    // Asked again for each segment: the device may have gone during a pause, and the next segment
    // then records without it.
    configuration.capturesMicrophone = m_wantsMicrophoneAtStart && backend.microphoneAvailable();
    // HEVC needs both a preset that prefers it, which is 4k60, and a backend that offers it.
    // Otherwise the segment is H.264.
    configuration.codec = recordingPreset(m_quality).prefersHEVC && capabilities.hevc ? platform::VideoCodec::hevc
                                                                                      : platform::VideoCodec::h264;
    configuration.outputPath = segment;

    // The callbacks carry the id of their stream, and the handlers ignore one that does not match
    // m_streamId. A late report from a closed stream therefore cannot disturb the next segment. An
    // m_streamId of 0 means that no stream counts.
    const StreamId id = m_nextStreamId++;
    platform::CaptureStreamCallbacks callbacks;
    callbacks.recordingStarted = onMain(*this, [id](RegionRecorder& r) { r.recordingStarted(id); });
    callbacks.recordingFinished = onMain(*this, [id](RegionRecorder& r) { r.segmentFinished(id); });
    callbacks.recordingFailed = onMain(*this, [id](RegionRecorder& r, const platform::PlatformError& error) {
        r.outputFailed(id, RecordingFailure::fromPlatform(error));
    });
    // Does not go through onMain(): it captures the meter's sink and not the recorder. The level
    // is worked out inside the call, so the pointer to the samples is not kept.
    callbacks.audioBlock = [sink = m_audioMeter.levelSink()](bool microphone, const std::int16_t* samples,
                                                             std::size_t count, int channels) {
        sink(microphone ? AudioLevelSource::microphone : AudioLevelSource::system,
             audioLevel(samples, count, std::size_t(channels)));
    };
    callbacks.streamStopped = onMain(*this, [id](RegionRecorder& r, const platform::PlatformError& error) {
        r.streamStopped(id, RecordingFailure::fromPlatform(error));
    });
    std::shared_ptr<platform::CaptureStream> stream = backend.createStream(configuration, std::move(callbacks));
    // Set before the capture starts, so the first notification already finds its id and its
    // segment.
    m_currentSegment = segment;
    m_stream = stream;
    m_streamId = id;

    // Whether the recorder still wants the capture that has just started (or failed to): false once
    // it ended or is gone, and what has started is then stopped.
    auto wanted = foundation::weaklyOr(*this, false,
                                       [onFailure](RegionRecorder& r, const std::optional<RecordingFailure>& failure) {
                                           if (r.phase() == RecordingPhase::finished) {
                                               return false;
                                           }
                                           if (failure) {
                                               onFailure(*failure);
                                           }
                                           return true;
                                       });
    // The lambda holds the stream, which stays alive until the outcome has been handled on the
    // main thread, even if the recorder has dropped it by then.
    stream->startCapture([wanted, stream](std::optional<platform::PlatformError> error) {
        std::optional<RecordingFailure> failure;
        if (error) {
            failure = RecordingFailure::fromPlatform(*error);
        }
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [wanted, stream, failure] {
                if (!wanted(failure) && !failure) {
                    // Ended while the capture was starting: stop what has just started.
                    stream->stopCapture([](std::optional<platform::PlatformError>) {});
                }
            },
            Qt::QueuedConnection);
    });
}

// Watchdogs and the clock.

// A transition that replaces or clears the watchdog cancels it, so it never fires after that.
void RegionRecorder::armWatchdog(double seconds, RecordingPhase guarded, std::function<void()> expiry)
{
    m_watchdog.after(seconds, [this, guarded, expiry = std::move(expiry)] {
        // Comes before expiry because expiry may arm the watchdog again: a resume that times out
        // goes on to finalize(), which sets its own limit.
        m_watchdog.done();
        if (phase() == guarded) {
            expiry();
        }
    });
}

void RegionRecorder::cancelWatchdog()
{
    m_watchdog.cancel();
}

void RegionRecorder::stopClock()
{
    m_clockTask.cancel();
}

double RegionRecorder::elapsedSeconds() const
{
    // Adds the running segment to the time of the closed ones. Between segments m_segmentStartedAt
    // is empty, so a pause does not count.
    double total = m_accumulatedElapsed;
    if (m_segmentStartedAt) {
        total += std::max(clock().uptime() - *m_segmentStartedAt, 0.0);
    }
    return std::max(total, 0.0);
}

// The elapsed text shows whole seconds: the clock wakes once for each, when the recorded time
// reaches it. A timer that fires a little early still shows the second it was set for.
void RegionRecorder::scheduleClock(double second)
{
    // The wait comes from the recorded time, so delays do not add up. At 3.4 seconds with second =
    // 4 it waits 0.6 seconds, shows 00:04 even when it fires at 3.99, and sets the next wake for
    // second 5.
    m_clockTask.after(std::max(second - elapsedSeconds(), 0.0), [this, second] {
        m_clockTask.done();
        updateClock(second);
        scheduleClock(second + 1);
    });
}

void RegionRecorder::updateClock(double atLeast)
{
    m_lastElapsedText = elapsedText(std::max(elapsedSeconds(), atLeast));
    changeChrome([&](RecordingChrome& c) {
        c.setStatus(foundation::localized(QStringLiteral("● 正在录屏  ")) + m_lastElapsedText);
    });
    Q_EMIT elapsedChanged(m_lastElapsedText);
}

void RegionRecorder::accumulateElapsed()
{
    // Moves the running segment's time into the total. The reset makes a second call add nothing.
    // It has to run before a step that emits m_lastElapsedText, or that step would send the text
    // of the last tick.
    if (m_segmentStartedAt) {
        m_accumulatedElapsed += std::max(clock().uptime() - *m_segmentStartedAt, 0.0);
        m_segmentStartedAt.reset();
    }
    m_lastElapsedText = elapsedText(m_accumulatedElapsed);
}

void RegionRecorder::savingStep()
{
    // Must come before finalize(), which returns at once in a phase other than saving.
    setPhase(RecordingPhase::saving);
    changeChrome([&](RecordingChrome& c) {
        c.setStatus(foundation::localized(QStringLiteral("正在保存…")));
        c.action.enabled = false;
        c.pause = {foundation::localized(QStringLiteral("暂停")), c.pause.shortcut, false, false, false};
    });
    Q_EMIT elapsedChanged(m_lastElapsedText);
}

void RegionRecorder::stopCaptureTask(std::shared_ptr<platform::CaptureStream> stream)
{
    // Without a stream there is nothing to close, and the watchdog armed by the caller ends the
    // wait. A successful stop leaves the phase alone: segmentFinished() moves the session on when
    // the file is closed.
    if (!stream) {
        return;
    }
    stream->stopCapture([failed = onMain(*this, [](RegionRecorder& r, const platform::PlatformError& error) {
                             r.finish(RecordingFailure::fromPlatform(error), false, false);
                         })](std::optional<platform::PlatformError> error) {
        if (error) {
            failed(*error); // without one the output reports the closed segment
        }
    });
}

// The effects of the requests.

void RegionRecorder::stopCapture()
{
    // The time is taken first because savingStep() sends it out, and the clock stops before the
    // status changes so that no tick writes over the saving text.
    accumulateElapsed();
    stopClock();
    setBorder(false, false);
    savingStep();
    // segmentFinished() cancels this wait, and finalize() then arms its own, longer one.
    armWatchdog(kStopTimeout, RecordingPhase::saving,
                [this] { finish(failureOf(foundation::textKey("保存超时，临时录屏已保留。")), false, false); });
    stopCaptureTask(m_stream);
}

void RegionRecorder::saveWhilePaused()
{
    // While paused, the last stream has closed and its segment is already in the completed list,
    // so saving can start without waiting for a notification.
    stopClock();
    cancelWatchdog();
    setBorder(false, false);
    savingStep();
    finalize();
}

void RegionRecorder::pauseCapture()
{
    // A pause closes the stream and its file; resuming opens a new stream and a new segment. A
    // stop that arrives before the file is closed is held, and segmentFinished() picks it up.
    accumulateElapsed();
    setPhase(RecordingPhase::pausing);
    stopClock();
    setBorder(false, true);
    changeChrome([&](RecordingChrome& c) {
        c.statusColor = kAmber;
        c.setStatus(foundation::localized(QStringLiteral("正在暂停…")), true);
        c.action.enabled = false;
        c.pause = {foundation::localized(QStringLiteral("继续")), c.pause.shortcut, false, false, true};
    });
    Q_EMIT elapsedChanged(m_lastElapsedText);
    armWatchdog(kPauseTimeout, RecordingPhase::pausing,
                [this] { finish(failureOf(foundation::textKey("暂停录屏超时，临时录屏已保留。")), false, false); });
    stopCaptureTask(m_stream);
}

void RegionRecorder::startNextSegment()
{
    setPhase(RecordingPhase::resuming);
    changeChrome([&](RecordingChrome& c) {
        c.statusColor = kAmber;
        c.setStatus(foundation::localized(QStringLiteral("正在继续…")));
        c.action.enabled = false;
        c.pause = {foundation::localized(QStringLiteral("暂停")), c.pause.shortcut, false, false, true};
    });
    Q_EMIT elapsedChanged(m_lastElapsedText);
    // Posted like the first preparation, and the phase is checked again because the session may
    // have ended in between.
    post([this] {
        if (phase() != RecordingPhase::resuming) {
            return;
        }
        try {
            // Checked again, because the segments recorded so far may have used up the space and
            // the disk may have gone during the pause.
            checkRecordingVolume(m_options.destination, kRecordingRequiredFreeBytes,
                                 platform::service<platform::Mounts>(), m_capacityProbe);
        } catch (const foundation::PirkError& error) {
            resumeFailed(RecordingFailure::fromMessage(error.message()));
            return;
        }
        startSegment(RecordingPhase::resuming, [this](const RecordingFailure& failure) { resumeFailed(failure); });
    });
}

void RegionRecorder::resumeFailed(const RecordingFailure& failure)
{
    if (phase() != RecordingPhase::resuming) {
        return;
    }
    // With a withdrawn permission the session goes to finish() even when segments exist: that
    // keeps the files, names them in the message and emits permissionDeclined().
    if (usableSegments(m_completedSegments).isEmpty() || failure.isPermissionWithdrawn()) {
        finish(failure, false, false);
    } else {
        // What was recorded before the pause is saved.
        cancelWatchdog();
        savingStep();
        finalize();
    }
}

// Notifications.

void RegionRecorder::recordingStarted(StreamId id)
{
    // Ignores other streams, and a start that is reported after the session has moved on.
    if (m_streamId == 0 || m_streamId != id
        || (phase() != RecordingPhase::starting && phase() != RecordingPhase::resuming)) {
        return;
    }
    const RecordingPhase found = phase();
    cancelWatchdog();
    setPhase(RecordingPhase::recording);
    // Time counts from the reported start, not from the request, so the wait for the stream is not
    // part of the recording's length.
    m_segmentStartedAt = clock().uptime();
    if (m_currentSegment) {
        ::chmod(QFile::encodeName(*m_currentSegment).constData(), 0600);
    }
    setBorder(true, false);
    changeChrome([&](RecordingChrome& c) {
        c.action = {foundation::localized(QStringLiteral("停止并保存")), m_options.shortcutLabel, true, true, true};
        c.pause = {foundation::localized(QStringLiteral("暂停")), c.pause.shortcut, false, true, true};
        c.statusColor = kAlertRed;
    });
    // began is emitted once in a session; a later segment plays the resume sound instead.
    if (!m_hasBegunSession) {
        m_hasBegunSession = true;
        Q_EMIT began();
    } else if (found == RecordingPhase::resuming) {
        foundation::AppFeedback::shared().play(foundation::AppFeedback::Event::toggleOn);
    }
    updateClock();
    // The first tick falls on the next whole second of recorded time: a session resumed at 12.3
    // seconds ticks next at 13.
    scheduleClock(std::floor(elapsedSeconds()) + 1);
    // A stop or pause asked for while the segment started runs now.
    if (const std::optional<RecordingRequest> held = m_run.takePending()) {
        // The phase is recording by now, so the table acts on the request instead of holding it
        // again.
        handle(*held);
    }
}

void RegionRecorder::segmentFinished(StreamId id)
{
    // The stream has closed its file, so the segment joins the completed list, which stays in
    // recording order. The phase then tells what the closing was for: a pause, a save or an end
    // that nobody asked for.
    if (m_streamId == 0 || m_streamId != id) {
        return;
    }
    cancelWatchdog();
    m_stream.reset();
    // From here on a late error or a repeated report from this stream matches nothing.
    m_streamId = 0;
    if (m_currentSegment) {
        m_completedSegments.append(*m_currentSegment);
        m_currentSegment.reset();
    }
    switch (phase()) {
    case RecordingPhase::recording:
        // Neither stop nor pause was requested, so the capture ended by itself. What it recorded
        // is saved as after a stop.
        accumulateElapsed();
        stopClock();
        savingStep();
        finalize();
        return;
    case RecordingPhase::pausing:
        // Stop is the only request held while pausing. With nothing held the comparison is false
        // and the session becomes paused.
        if (m_run.takePending() == RecordingRequest::stop) {
            setBorder(false, false);
            savingStep();
            finalize();
        } else {
            showPausedLook();
        }
        return;
    case RecordingPhase::saving:
        finalize();
        return;
    case RecordingPhase::starting:
        // The segment ended before it reported its start: nothing would move the session on.
        finish(failureOf(foundation::textKey("录屏未能开始，请重试。")), false, false);
        return;
    case RecordingPhase::resuming:
        // The segment just closed was added above but may be empty, so the test looks for files
        // that hold data and not for entries in the list.
        if (usableSegments(m_completedSegments).isEmpty()) {
            finish(failureOf(foundation::textKey("录屏未能开始，请重试。")), false, false);
        } else {
            savingStep();
            finalize();
        }
        return;
    default:
        return;
    }
}

void RegionRecorder::showPausedLook()
{
    setPhase(RecordingPhase::paused);
    setBorder(false, true);
    changeChrome([&](RecordingChrome& c) {
        c.statusColor = kAmber;
        c.setStatus(foundation::localized(QStringLiteral("已暂停  ")) + m_lastElapsedText, true);
        c.action = {foundation::localized(QStringLiteral("停止并保存")), m_options.shortcutLabel, true, true, true};
        c.pause = {foundation::localized(QStringLiteral("继续")), c.pause.shortcut, false, true, true};
    });
    foundation::AppFeedback::shared().play(foundation::AppFeedback::Event::toggleOff);
    Q_EMIT elapsedChanged(m_lastElapsedText);
}

void RegionRecorder::outputFailed(StreamId id, const RecordingFailure& error)
{
    if (m_streamId != 0 && m_streamId == id) {
        finish(error, false, false);
    }
}

void RegionRecorder::streamStopped(StreamId id, const RecordingFailure& error)
{
    if (phase() == RecordingPhase::finished || m_streamId == 0 || m_streamId != id) {
        return;
    }
    // The user ended the capture outside this program, which is no failure once recording runs.
    // The steps are those of stopCapture() except for the stop call, since the stream has already
    // stopped; segmentFinished() then goes on to save.
    if (error.isUserStopped()) {
        switch (phase()) {
        case RecordingPhase::recording:
            accumulateElapsed();
            stopClock();
            setBorder(false, false);
            savingStep();
            armWatchdog(kStopTimeout, RecordingPhase::saving,
                        [this] { finish(failureOf(foundation::textKey("保存超时，临时录屏已保留。")), false, false); });
            return;
        case RecordingPhase::pausing:
        case RecordingPhase::saving:
            // The segment is already being closed, and the watchdog of that step still limits the
            // wait.
            return;
        default:
            // Only starting and resuming get here. The capture was stopped before it recorded, so
            // the session ends with the error below.
            break;
        }
    }
    finish(error, false, false);
}

// Finalisation.

void RegionRecorder::finalize()
{
    // Takes one of three ways: no usable segment is a failure, one is moved to the destination as
    // it is, and several are merged on the thread pool first. All of them end in fail or deliver
    // on the main thread.
    if (phase() != RecordingPhase::saving) {
        return;
    }
    // Copies, because the merge runs on another thread and may outlast the session or the
    // recorder.
    const QStringList segments = m_completedSegments;
    const QString destination = m_options.destination;
    const std::optional<QString> folder = m_sessionFolder;
    armWatchdog(kFinaliseTimeout, RecordingPhase::saving,
                [this] { finish(failureOf(foundation::textKey("保存超时，临时录屏已保留。")), false, false); });

    auto fail = foundation::weakly(*this, [](RegionRecorder& r, const RecordingFailure& failure) {
        // A failure that comes after the session has ended, such as a merge that fails after the
        // watchdog has fired, is dropped here.
        if (r.phase() == RecordingPhase::saving) {
            r.finish(failure, false, true);
        }
    });
    auto deliver = foundation::weakly(*this, [destination, fail](RegionRecorder& r, const QString& file) {
        if (r.phase() != RecordingPhase::saving) {
            return; // ended meanwhile: the file stays in the session folder
        }
        try {
            // The clock gives seconds and Qt wants milliseconds. The result is in local time,
            // which the final file name is made from.
            const QDateTime now = QDateTime::fromMSecsSinceEpoch(qint64(clock().wallTime() * 1000.0));
            r.completeRecording(moveRecordingToDestination(file, destination, now));
        } catch (const foundation::PirkError& error) {
            fail(RecordingFailure::fromMessage(error.message()));
        } catch (const platform::PlatformError& error) {
            fail(RecordingFailure::fromPlatform(error));
        }
    });
    post([segments, folder, fail, deliver] {
        const QStringList usable = usableSegments(segments);
        if (usable.isEmpty()) {
            fail(failureOf(foundation::textKey("没有生成录屏文件。")));
            return;
        }
        if (usable.size() == 1) {
            // Moved as it was recorded: a copy would need the room of a second recording.
            deliver(usable.front());
            return;
        }
        // Only a merge needs the session folder, for its output; a single segment has been
        // delivered above without it.
        if (!folder) {
            fail(failureOf(foundation::textKey("录屏临时目录不可用，请重试。")));
            return;
        }
        const QString merged = QDir(*folder).filePath(kMergedRecordingName);
        // The worker uses its own copies and passes fail and deliver on without calling them. Both
        // reach into the recorder, so they run only after the queued call is back on the main
        // thread.
        QThreadPool::globalInstance()->start([usable, merged, fail, deliver] {
            std::optional<RecordingFailure> failure;
            // Errors are turned into a value here, because nothing on the pool's thread would
            // catch them.
            try {
                mergeRecordingSegments(usable, merged);
            } catch (const foundation::PirkError& error) {
                failure = RecordingFailure::fromMessage(error.message());
            } catch (const platform::PlatformError& error) {
                failure = RecordingFailure::fromPlatform(error);
            } catch (const std::exception& error) {
                failure = RecordingFailure::fromMessage(QString::fromUtf8(error.what()));
            }
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [merged, failure, fail, deliver] {
                    if (failure) {
                        fail(*failure);
                    } else {
                        deliver(merged);
                    }
                },
                Qt::QueuedConnection);
        });
    });
}

// Ends.

bool RegionRecorder::teardown()
{
    // The gate that each end of a session passes: the first caller gets true and does the rest, a
    // later one gets false and must do nothing. The phase changes first, so that callbacks see
    // finished and updateSoundHold() drops its hold. m_stream is left to the caller, which may
    // still have to stop it.
    if (phase() == RecordingPhase::finished) {
        return false;
    }
    setPhase(RecordingPhase::finished);
    m_audioMeter.stopMicrophonePreview();
    stopClock();
    cancelWatchdog();
    releaseSilentHold();
    updateSoundHold();
    // Notifications still queued for the stream no longer match and are ignored.
    m_streamId = 0;
    return true;
}

void RegionRecorder::releaseSilentHold()
{
    if (m_holdsSoundsSilent) {
        m_holdsSoundsSilent = false;
        foundation::AppFeedback::shared().releaseSilentHold();
    }
}

void RegionRecorder::updateSoundHold()
{
    // The microphone counts too: where no input device exists the default input is a monitor.
    bool wanted = false;
    // The switches decide while the recorder is ready; after that the copies taken at the start
    // do, so flipping a switch during a recording does not drop the hold.
    switch (phase()) {
    case RecordingPhase::ready:
        wanted = m_systemAudio || m_microphone;
        break;
    case RecordingPhase::finished:
        wanted = false;
        break;
    default:
        wanted = m_wantsSystemAudioAtStart || m_wantsMicrophoneAtStart;
        break;
    }
    if (!wanted) {
        // A hold that exists is kept and not taken a second time.
        m_soundHold.reset();
    } else if (!m_soundHold) {
        m_soundHold = platform::service<platform::CaptureBackend>().holdSystemSound();
    }
}

void RegionRecorder::relieve()
{
    foundation::relieveMallocPressure();
}

QString RegionRecorder::ordinaryFailureMessage(const RecordingFailure& error, const std::optional<QString>& folder,
                                               bool& folderDropped)
{
    // The segment still open counts as well, since its file may already hold data. The message
    // names the one usable file, or the folder when there are several. When nothing is usable the
    // folder is removed, and folderDropped tells finish() so.
    QStringList candidates = m_completedSegments;
    if (m_currentSegment) {
        candidates.append(*m_currentSegment);
    }
    const QStringList usable = usableSegments(candidates);
    QString kept;
    if (!usable.isEmpty()) {
        kept = foundation::localized(QStringLiteral("\n临时文件："))
            + (usable.size() >= 2 && folder ? *folder : usable.front());
    } else if (folder) {
        QDir(*folder).removeRecursively();
        folderDropped = true;
    }
    return foundation::localized(QStringLiteral("录屏失败：{0}{1}"), {error.message, kept});
}

void RegionRecorder::finish(std::optional<RecordingFailure> error, bool cancelled, bool duringFinalisation)
{
    // Ends a session that has no finished recording, so the report never carries a file. The first
    // branch that fits decides what is kept and said: a cancel, a withdrawn permission, a failed
    // save, then other failures.
    std::shared_ptr<platform::CaptureStream> stream = m_stream;
    if (!teardown()) {
        return;
    }
    m_stream.reset();
    const std::optional<QString> folder = m_sessionFolder;
    // Used only when a save fails and there is no session folder to name.
    std::optional<QString> kept;
    if (!m_completedSegments.isEmpty()) {
        kept = m_completedSegments.front();
    } else if (m_currentSegment) {
        kept = m_currentSegment;
    } else {
        kept = folder;
    }
    auto report = [this](std::optional<QString> file, std::optional<QString> message) {
        Q_EMIT finished(std::move(file), std::move(message));
    };
    // The outcome first: it decides whether the session folder goes.
    bool folderDropped = false;
    std::optional<QString> message;
    bool declined = false;
    // handleScreenChange() ends a ready session this way, before a stream exists. A session under
    // way is discarded by cancel(), which also stops its stream.
    if (cancelled) {
        if (folder) {
            QDir(*folder).removeRecursively();
            folderDropped = true;
        }
        m_sessionFolder.reset();
        m_currentSegment.reset();
        m_completedSegments.clear();
    } else if (error && error->isPermissionWithdrawn()) {
        QStringList candidates = m_completedSegments;
        if (m_currentSegment) {
            candidates.append(*m_currentSegment);
        }
        const QStringList usable = usableSegments(candidates);
        // With nothing recorded there is no message, and permissionDeclined() alone tells the
        // listener what happened.
        if (usable.isEmpty()) {
            if (folder) {
                QDir(*folder).removeRecursively();
                folderDropped = true;
            }
        } else {
            // Kept files are always named, so the user can find what was recorded.
            message = foundation::localized(QStringLiteral("已录制的内容保留在：{0}"),
                                            {usable.size() >= 2 && folder ? *folder : usable.front()});
        }
        declined = true;
    } else if (error && duringFinalisation) {
        // A failed save deletes nothing, because the session folder still holds the recorded
        // segments. The message says where they are.
        const QString where = folder ? *folder : kept ? *kept : foundation::localized(QStringLiteral("临时目录"));
        message = foundation::localized(QStringLiteral("保存失败：{0}\n录屏仍保留在：{1}"), {error->message, where});
    } else if (error) {
        message = ordinaryFailureMessage(*error, folder, folderDropped);
    }
    if (error && stream) {
        // A stream that was still starting or running stops; its failure changes nothing. A
        // starting stream may still create its segment file in the dropped folder: drop it again
        // once the stream has stopped, as a cancel does.
        const std::optional<QString> dropAgain = folderDropped ? folder : std::nullopt;
        // The callback holds the stream, so it lives until it has stopped although m_stream is
        // already reset.
        stream->stopCapture([stream, dropAgain](std::optional<platform::PlatformError> stopError) {
            if (stopError) {
                qCInfo(lcRecording) << "stopping the capture after a failure:" << stopError->description();
            }
            if (dropAgain) {
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(), [dropAgain] { QDir(*dropAgain).removeRecursively(); },
                    Qt::QueuedConnection);
            }
        });
    }
    // Sent without waiting for the stream to stop. permissionDeclined() follows it, so a listener
    // learns the outcome first.
    report(std::nullopt, std::move(message));
    if (declined) {
        Q_EMIT permissionDeclined();
    }
    relieve();
}

void RegionRecorder::cancel()
{
    // Discards the whole session, segments already completed included. The stream and the folder
    // are copied to locals, because the fields are cleared before the stop has finished.
    std::shared_ptr<platform::CaptureStream> stream = m_stream;
    if (!teardown()) {
        return;
    }
    m_stream.reset();
    m_currentSegment.reset();
    m_completedSegments.clear();
    const std::optional<QString> folder = m_sessionFolder;
    m_sessionFolder.reset();
    if (stream) {
        // The folder goes once the capture has stopped, so nothing writes into it any more.
        stream->stopCapture([stream, folder](std::optional<platform::PlatformError>) {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [folder] {
                    if (folder) {
                        QDir(*folder).removeRecursively();
                    }
                },
                Qt::QueuedConnection);
        });
    } else if (folder) {
        QDir(*folder).removeRecursively();
    }
    // A cancel reports neither a file nor a message.
    Q_EMIT finished(std::nullopt, std::nullopt);
    relieve();
}

void RegionRecorder::completeRecording(const QString& file)
{
    // Runs once the file is in its final place. The move has already removed the segments and the
    // session folder, so only the fields are left to clear.
    if (!teardown()) {
        return;
    }
    m_stream.reset();
    m_currentSegment.reset();
    m_completedSegments.clear();
    m_sessionFolder.reset();
    Q_EMIT finished(file, std::nullopt);
    relieve();
}

} // namespace vq::recording
