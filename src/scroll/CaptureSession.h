#pragma once

#include "scroll/AutoScroller.h"
#include "scroll/CaptureSessionHost.h"
#include "scroll/ScrollMatch.h"
#include "scroll/ScrollRequests.h"
#include "scroll/ScrollingSession.h"

#include <QObject>

#include <memory>

namespace vq::scroll {

// One scrolling capture from the first frame to the delivery: it starts paused; once the user
// starts automatic scrolling it repeats scroll one step, settle, grab, match against the last
// joined frame, join; it ends on a request, a limit or a failure. Every wait ends early on a
// request (requests()). Runs on the main thread; matching and composing run off it.
class CaptureSession final : public QObject {
    Q_OBJECT
public:
    static constexpr int kHeightLimit = 32000;
    static constexpr int kFrameLimit = 120;
    static constexpr int kMissesToPause = 3;

    enum class Phase { idle, settingUp, paused, stepping, settling, matching, finishing, ended };

    // region: the captured region in global y-up points; style, when set, dresses the long
    // image of a window capture (run off the main thread; a throw keeps the plain image).
    CaptureSession(CaptureSessionHost& host, const QImage& firstFrame, QRectF region,
                   std::function<QImage(const QImage&)> style = {});
    ~CaptureSession() override;

    void start();
    Requests& requests() { return m_requests; }
    // The region moved with its display (same size and scale).
    void setRegion(QRectF region);

    Phase phase() const { return m_phase; }
    bool paused() const { return m_paused; }
    int misses() const { return m_misses; }
    int frames() const { return m_store ? m_store->frames() : 0; }
    int height() const;

private:
    void firstLiveFrame();
    void cycle();
    void nextCycle();
    void showState(bool resuming);
    void step();
    // After a scroll (or an interrupted wait): false when a request took over.
    bool afterScrollRequests();
    void grabAndMatch(bool retry);
    void matched(const QImage& frame, const std::optional<ScrollMatch>& match, bool retry);
    void miss();
    void append(const QImage& frame, const ScrollMatch& match);
    void finish(const QString& reason);
    void deliverComposed(QImage image, int frames, bool truncated, const QString& reason);
    void cancelPath();
    void failure(std::exception_ptr error);
    void end();
    QString stopReason() const;
    void sleep(int ms, std::function<void(bool)> then);
    // A completion handed to the host: f(session, arguments...) while the session runs; nothing
    // once it ended or was deleted.
    template <class F>
    auto whileRunning(F f);

    CaptureSessionHost& m_host;
    QImage m_firstFrame;
    std::function<QImage(const QImage&)> m_style;
    Requests m_requests;
    AutoScroller m_scroller;
    std::shared_ptr<Session> m_store;
    QImage m_latest;
    int m_misses = 0;
    bool m_paused = true;
    Phase m_phase = Phase::idle;
    std::shared_ptr<platform::Clock> m_clock;
    platform::Clock::TaskId m_next = 0;
};

} // namespace vq::scroll
