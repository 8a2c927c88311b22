#pragma once

#include "capture/timed/TimedCaptureSettings.h"
#include "capture/timed/TimedLiveFrame.h"
#include "capture/timed/TimedStagingView.h"
#include "foundation/CaptureRequest.h"
#include "platform/Clock.h"
#include "platform/GlobalInputMonitor.h"
#include "platform/ScreenInfo.h"

#include <QObject>
#include <QPointer>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace vq::capture {

class CaptureController;
class CaptureHost;

// What the island shows of a timed capture.
struct TimedSetupInfo {
    int seconds = 5;
    TimedCaptureMode mode = TimedCaptureMode::region;
    platform::ScreenRef screen;
};
struct TimedCountdownInfo {
    int secondsLeft = 0;
    int totalSeconds = 0;
    double fractionLeft = 1.0;
    QString label;
    platform::ScreenRef screen;
    bool operator==(const TimedCountdownInfo&) const = default;
};

// The island as a timed capture drives it.
class TimedCaptureIsland {
public:
    virtual ~TimedCaptureIsland() = default;
    // Each sets or clears its state and refreshes the island.
    virtual void setTimedSetup(const std::optional<TimedSetupInfo>& setup, bool animated) = 0;
    virtual void setCountdown(const std::optional<TimedCountdownInfo>& countdown, bool animated) = 0;
    virtual bool hasTimedSetup() const = 0;
    virtual bool hasCountdown() const = 0;
    virtual void dismissCapturedActions() = 0;
    virtual void showToast(const QString& text, const QString& symbol, const platform::ScreenRef& screen) = 0;
};

// A timed capture: staging (region or full display, the seconds) that makes a timed request, the
// countdown of its delay with the live frame, and the capture at zero, delivered quiet. Runs
// inside the capture operation of the controller (busy from the entry to the delivery). Main
// thread.
class TimedCapture : public QObject {
    Q_OBJECT
public:
    static constexpr double kTick = 0.05;

    TimedCapture(CaptureController& controller, CaptureHost& host, TimedCaptureIsland& island,
                 QObject* parent = nullptr);
    ~TimedCapture() override;

    // What the shell answers. Whether a recording exists (none starts a timed capture then).
    void setRecordingCheck(std::function<bool()> check) { m_recordingExists = std::move(check); }
    void setDarkStyleCheck(std::function<bool()> check) { m_darkStyle = std::move(check); }
    // Whether Esc is held down now.
    void setEscapeCheck(std::function<bool()> check) { m_escapeHeld = std::move(check); }
    // The display as it looks now, painted under the staging shade when no compositor shows the
    // live screen through the window; unset or null: the window is almost transparent. Taken
    // away from the main thread (through the controller's runner); the staging window shows
    // once it is there.
    void setStagingBackgroundSource(std::function<QImage(const platform::ScreenRef&)> source)
    {
        m_stagingBackground = std::move(source);
    }

    void beginTimedCapture();
    void showTimedStaging(int seconds, TimedCaptureMode mode, const platform::ScreenRef& screen);
    void setTimedStagingMode(TimedCaptureMode mode);
    void setTimedStagingSeconds(int seconds);
    // The staging's choice becomes a timed request (its kind and seconds) whose countdown starts.
    void confirmTimedStaging();
    // True when staging was open.
    bool cancelTimedStaging(bool showToast);
    // Counts the request's delay down (at least a second), then takes its kind: the region rect
    // of the screen or the whole screen; the delivery is as quiet as the request.
    void startTimedCountdown(const foundation::CaptureRequest& request, std::optional<QRectF> rect,
                             const platform::ScreenRef& screen);
    // True when a countdown was counting.
    bool cancelCountdown(bool showToast);
    // The island's capture-now.
    void captureNow();
    // The displays changed: staging moves to its display again or ends; a countdown whose
    // display changed ends. Each with its toast.
    void handleDisplayChange();

    // Staging is open from the request on; its window shows once the picture under it is there.
    bool isStaging() const { return m_stagingView != nullptr; }
    bool countdownActive() const { return m_countdownActive; }
    TimedStagingView* stagingView() const { return m_stagingView; }
    const platform::ScreenRef& stagingScreen() const { return m_stagingScreen; }
    int stagingSeconds() const { return m_stagingSeconds; }
    TimedCaptureMode stagingMode() const { return m_stagingMode; }
    TimedLiveFrameOverlay* liveOverlay() const { return m_liveOverlay.get(); }
    // The staging and countdown windows, kept out of every capture.
    QList<quint32> windowNumbers() const;

private:
    struct Countdown {
        QUuid operation;
        foundation::CaptureRequest request{TimedCaptureMode::region}; // its delay is the seconds counted
        std::optional<QRectF> rect;
        QRectF frame; // global y-up points
        platform::ScreenRef screen;
        QString label;
        double start = 0;
        bool escapeAtStart = false;
        int lastShown = 0;
    };

    void closeStagingWindow();
    void presentStaging(const QImage& background);
    void tick();
    void reachZero();
    void capture(const Countdown& countdown);
    bool operationHolds(const QUuid& operation) const;
    void installEscapeMonitor();
    void removeEscapeMonitor();
    void stopTicking();
    platform::Clock& clock() const;

    CaptureController& m_controller;
    CaptureHost& m_host;
    TimedCaptureIsland& m_island;
    std::function<bool()> m_recordingExists;
    std::function<bool()> m_darkStyle;
    std::function<bool()> m_escapeHeld;
    std::function<QImage(const platform::ScreenRef&)> m_stagingBackground;

    QPointer<TimedStagingView> m_stagingView;
    platform::ScreenRef m_stagingScreen;
    int m_stagingSeconds = 5;
    TimedCaptureMode m_stagingMode = TimedCaptureMode::region;

    std::unique_ptr<TimedLiveFrameOverlay> m_liveOverlay;
    bool m_countdownActive = false;
    bool m_triggerNow = false;
    platform::ScreenRef m_countdownScreen;
    std::optional<Countdown> m_countdown;
    platform::Clock::TaskId m_ticker = 0;
    std::unique_ptr<platform::GlobalInputMonitor::Observation> m_escapeWatch;
    struct Snapshot {
        quint32 displayID = 0;
        QRect frame; // integral
        double scale = 1.0;
    };
    std::optional<Snapshot> m_countdownSnapshot;
};

} // namespace vq::capture
