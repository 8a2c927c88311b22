#pragma once

#include "platform/CaptureStream.h"
#include "platform/ClockTask.h"
#include "platform/ScreenInfo.h"
#include "recording/RecordingFiles.h"
#include "recording/RecordingGeometry.h"
#include "recording/RecordingPhase.h"
#include "recording/RecordingQuality.h"
#include "recording/RecordingRun.h"
#include "recording/audio/RecordingAudioMeter.h"

#include <QColor>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace vq::recording {

// Why a step failed: the text the user reads and, for platform errors, where it came from.
struct RecordingFailure {
    QString message;
    QString domain;
    qlonglong code = 0;

    static RecordingFailure fromMessage(QString message) { return {std::move(message), {}, 0}; }
    static RecordingFailure fromPlatform(const platform::PlatformError& error)
    {
        return {error.description(), error.domain(), error.code()};
    }
    bool isPermissionWithdrawn() const;
    bool isUserStopped() const;
};

// One button of the recording chrome as the bar and the island draw it.
struct RecordingButtonState {
    QString title;
    QString shortcut;
    bool recordingLook = false;
    bool enabled = true;
    bool shown = true;
};

// What the bar and the border show: the views of the recording chrome bind to it.
struct RecordingChrome {
    QString statusText;
    bool statusPauseMark = false; // the pause symbol stands before the status text
    QColor statusColor;
    RecordingButtonState action;
    RecordingButtonState pause;
    bool showAudioToggles = true;
    bool cancelShown = true;
    bool borderRecording = false;
    bool borderPaused = false;

    void setStatus(QString text, bool pauseMark = false)
    {
        statusText = std::move(text);
        statusPauseMark = pauseMark;
    }
};

// What a change of the displays did to a session: nothing to show, the windows placed again
// (and, while ready, the area refitted), or a message for the user.
struct ScreenChangeOutcome {
    enum Kind { nothing, refitted, message };
    Kind kind = nothing;
    QString text;
};

// One screen recording: set up on a display and a rectangle, then begun, paused, resumed and
// stopped; the segments of each run are joined into one MP4 in the recording folder. Ends once,
// in phase finished, and reports it as finished(). Main thread; the capture runs on the stream's
// threads and hands its notifications over.
class RegionRecorder : public QObject {
    Q_OBJECT
public:
    struct Options {
        platform::ScreenRef screen;
        QString destination; // the recording folder
        bool fullScreen = false;
        bool useIslandUI = true;
        RecordingQuality quality = RecordingQuality::uhd4k60;
        QString shortcutLabel;
        QRectF captureRect; // points, display coordinates, top-left origin
        // The system sound already held ready while the area was being chosen; the session keeps it
        // when its switches take sound.
        std::shared_ptr<platform::SystemSoundHold> soundHold;
    };

    // Throws PirkError when the rectangle is too small.
    explicit RegionRecorder(Options options, QObject* parent = nullptr);
    ~RegionRecorder() override;

    RecordingPhase phase() const { return m_run.phase(); }
    const RecordingGeometry& geometry() const { return m_geometry; }
    RecordingQuality quality() const { return m_quality; }
    bool fullScreen() const { return m_options.fullScreen; }
    quint32 displayID() const { return m_displayID; }
    const QString& destination() const { return m_options.destination; }
    const RecordingChrome& chrome() const { return m_chrome; }
    QString summaryText() const;
    QString outputSizeText() const;
    QStringList volumePaths() const;
    const QString& lastElapsedText() const { return m_lastElapsedText; }
    std::optional<QString> sessionFolder() const { return m_sessionFolder; }
    const QStringList& completedSegments() const { return m_completedSegments; }
    std::optional<QString> currentSegment() const { return m_currentSegment; }

    // The three switches: stored as the user sets them, and taken for the recording at begin.
    bool systemAudio() const { return m_systemAudio; }
    bool microphone() const { return m_microphone; }
    bool showCursor() const { return m_showCursor; }
    void setSystemAudio(bool on);
    // Turning it on without a microphone leaves it off.
    void setMicrophone(bool on);
    void setShowCursor(bool on);
    const platform::ScreenRef& screen() const { return m_options.screen; }
    const QString& shortcutLabel() const { return m_options.shortcutLabel; }
    void setShortcutLabel(const QString& label);
    RecordingAudioMeter& audioMeter() { return m_audioMeter; }
    // The area, in global y-up points, and the border's window frame around it.
    QRectF captureFrame() const;
    QRectF borderFrame() const;

    // Shows the session: while ready the microphone preview runs when its switch is on, and
    // showRequested() tells the owner to show the set-up.
    void present();
    // Ready and not yet full screen: the whole display. Throws PirkError when it cannot be recorded.
    void switchToFullScreen();
    // The displays changed; the session's display is looked up again by its number.
    ScreenChangeOutcome handleScreenChange(const QList<platform::ScreenRef>& screens);
    // Ready only; throws PirkError (and changes nothing) when the geometry does not fit.
    void setQuality(RecordingQuality quality);

    // Requests: what each does in each phase is RecordingRun's table.
    void begin();
    void stop();
    void pause();
    void resume();
    // Discards the recording and its files.
    void cancel();
    // Cancels the set-up (cancelled true) or ends with a failure.
    void finish(std::optional<RecordingFailure> error, bool cancelled, bool duringFinalisation);

    // The free-space reader used by begin and resume (tests replace it).
    void setCapacityProbe(CapacityProbe probe) { m_capacityProbe = std::move(probe); }

    // "%02d:%02d" of whole seconds (minutes may exceed 59).
    static QString elapsedText(double seconds);

Q_SIGNALS:
    void chromeChanged();
    // The recorded area or its display moved (the border follows).
    void geometryChanged();
    void phaseChanged(vq::recording::RecordingPhase phase);
    // The outcome, once: the saved file, or the message to show, or neither.
    void finished(std::optional<QString> file, std::optional<QString> message);
    // The clock's text changed ("%02d:%02d").
    void elapsedChanged(const QString& elapsed);
    // The first segment runs: the recording has begun.
    void began();
    // A begin was accepted: the set-up's keys go and it shows the starting state.
    void beginStarted();
    // The recording ended because the screen-recording permission was withdrawn.
    void permissionDeclined();
    void showRequested();

private:
    using StreamId = quint64;

    void setPhase(RecordingPhase phase);
    void changeChrome(const std::function<void(RecordingChrome&)>& change);
    void setBorder(bool recording, bool paused);
    void post(std::function<void()> work);
    void handle(RecordingRequest request);

    // The effects of the requests.
    void beginSession();
    void stopCapture();
    void pauseCapture();
    void saveWhilePaused();
    void startNextSegment();

    void prepare();
    void startSegment(RecordingPhase expected, std::function<void(const RecordingFailure&)> onFailure);
    void armWatchdog(double seconds, RecordingPhase guarded, std::function<void()> expiry);
    void cancelWatchdog();
    void stopClock();
    void stopCaptureTask(std::shared_ptr<platform::CaptureStream> stream);
    void resumeFailed(const RecordingFailure& failure);

    // Notifications, on the main thread.
    void recordingStarted(StreamId id);
    void segmentFinished(StreamId id);
    void outputFailed(StreamId id, const RecordingFailure& error);
    void streamStopped(StreamId id, const RecordingFailure& error);

    void updateClock(double atLeast = 0);
    void scheduleClock(double second);
    void accumulateElapsed();
    double elapsedSeconds() const;
    void savingStep();
    void showPausedLook();
    void finalize();
    void completeRecording(const QString& file);

    // Shared end: false when the session had already finished.
    bool teardown();
    void releaseSilentHold();
    // The system sound is held ready while the set-up has a sound switch on and, once begun,
    // while the recording takes sound, so no segment starts with the server's mixed-ahead gap.
    void updateSoundHold();
    // Drops the session folder when nothing in it is usable, and says so in folderDropped.
    QString ordinaryFailureMessage(const RecordingFailure& error, const std::optional<QString>& folder,
                                   bool& folderDropped);
    void relieve();

    Options m_options;
    RecordingRun m_run;
    RecordingGeometry m_geometry;
    RecordingQuality m_quality;
    QSizeF m_capturedScreenSize;
    double m_capturedBackingScale = 1.0;
    quint32 m_displayID = 0;
    RecordingChrome m_chrome;
    bool m_systemAudio = false;
    bool m_microphone = false;
    bool m_showCursor = true;

    std::shared_ptr<platform::CaptureStream> m_stream;
    StreamId m_streamId = 0; // 0: none current
    StreamId m_nextStreamId = 1;
    std::optional<QString> m_sessionFolder;
    std::optional<QString> m_currentSegment;
    QStringList m_completedSegments;
    int m_segmentIndex = 0;
    bool m_wantsSystemAudioAtStart = false;
    bool m_wantsMicrophoneAtStart = false;
    bool m_wantsCursorAtStart = true;
    bool m_hasBegunSession = false;
    platform::ClockTask m_clockTask;
    platform::ClockTask m_watchdog; // at most one step is guarded at a time
    std::optional<double> m_segmentStartedAt;
    double m_accumulatedElapsed = 0.0;
    QString m_lastElapsedText = QStringLiteral("00:00");
    bool m_holdsSoundsSilent = false;
    RecordingAudioMeter m_audioMeter;
    std::shared_ptr<platform::SystemSoundHold> m_soundHold;
    CapacityProbe m_capacityProbe = availableCapacity;
};

} // namespace vq::recording
