/*
 * Builds one long image from frames grabbed while a region scrolls. cycle() is the hub: it acts on
 * the request flags first, then either idles while paused or runs one step, which scrolls, waits,
 * grabs a frame, matches it off the main thread and appends it before coming back to cycle().
 * m_latest is the last frame joined, which the next grab is matched against. A run ends in a
 * delivery, a cancellation or a failure, and each of them goes through end().
 */
#include "scroll/CaptureSession.h"

#include "foundation/ErrorText.h"
#include "foundation/Localized.h"
#include "foundation/PirkError.h"
#include "foundation/Weakly.h"
#include "platform/Services.h"
#include "scroll/ScrollLog.h"
#include "scroll/ScrollMatcher.h"
#include "scroll/ScrollSpeed.h"

#include <QElapsedTimer>

namespace vq::scroll {

// Wraps a callback so that it does nothing once the session has ended. Grabs and worker results
// come back later, and without this a late error would deliver a second time. Its return type is
// deduced, so it has to be defined above its uses.
template <class F>
auto CaptureSession::whileRunning(F f)
{
    return foundation::weakly(*this, [f = std::move(f)](CaptureSession& session, auto&&... arguments) {
        if (session.m_phase != Phase::ended) {
            f(session, std::forward<decltype(arguments)>(arguments)...);
        }
    });
}

CaptureSession::CaptureSession(CaptureSessionHost& host, const QImage& firstFrame, QRectF region,
                               std::function<QImage(const QImage&)> style)
    : m_host(host), m_firstFrame(firstFrame), m_style(std::move(style)),
      m_scroller(m_requests, region, [this] { return m_host.islandFrame(); }),
      m_clock(platform::sharedService<platform::Clock>())
{
}

CaptureSession::~CaptureSession()
{
    // The pending task holds a bare pointer to the session. The scroller's destructor stops its
    // own ticks and sleep.
    if (m_next != 0) {
        m_clock->cancel(m_next);
    }
}

int CaptureSession::height() const
{
    return m_store ? m_store->bodyHeight() + m_store->currentFooterHeight() : 0;
}

void CaptureSession::setRegion(QRectF region)
{
    m_scroller.setRegion(region);
}

void CaptureSession::sleep(int ms, std::function<void(bool)> then)
{
    m_scroller.sleeper().start(ms, std::move(then));
}

void CaptureSession::start()
{
    m_phase = Phase::settingUp;
    // A store made from the still gives finish() and failure() something to compose before a live
    // frame has arrived.
    m_store = std::make_shared<Session>(m_firstFrame, kHeightLimit);
    m_scroller.begin();
    m_latest = m_firstFrame;
    m_host.showState(m_store->frames(), height(), m_firstFrame, true);
    qCInfo(lcScroll) << "scrolling capture set up:" << m_firstFrame.size() << "px";
    sleep(110, [this](bool) { firstLiveFrame(); });
}

void CaptureSession::firstLiveFrame()
{
    if (m_requests.cancelling()) {
        cancelPath();
        return;
    }
    // cycle() sees the same flag and finishes at once, with the still as the content.
    if (m_requests.stop) {
        m_paused = true;
        cycle();
        return;
    }
    m_host.grabFrame(whileRunning([](CaptureSession& session, QImage frame, std::exception_ptr error) {
        if (error) {
            session.failure(error);
            return;
        }
        // The long image starts with this live frame, not with the still the overlay showed.
        session.m_store = std::make_shared<Session>(frame, kHeightLimit);
        session.m_latest = frame;
        session.m_host.showState(session.m_store->frames(), session.height(), frame, true);
        session.m_paused = true;
        session.m_misses = 0;
        session.m_phase = Phase::paused;
        qCInfo(lcScroll) << "scrolling capture paused: first frame" << frame.size() << "px";
        session.cycle();
    }));
}

// Goes through the clock rather than calling cycle() directly, so the stack unwinds between
// rounds. The task is remembered so that end() can cancel it.
void CaptureSession::nextCycle()
{
    m_next = m_clock->after(0.0, [this] {
        m_next = 0;
        cycle();
    });
}

QString CaptureSession::stopReason() const
{
    return m_requests.screenChangeStop ? foundation::localized(QStringLiteral("屏幕分辨率已变化，已保存已截取内容"))
                                       : foundation::localized(QStringLiteral("已手动完成"));
}

// The order of the checks is the order of precedence: cancelling beats stopping, which beats
// pausing and changes of speed. One request is handled per round, and most branches arrange the
// next round themselves.
void CaptureSession::cycle()
{
    if (m_phase == Phase::ended) {
        return;
    }
    if (m_requests.cancelling()) {
        cancelPath();
        return;
    }
    if (m_requests.stop) {
        finish(stopReason());
        return;
    }
    if (m_requests.togglePause) {
        m_requests.togglePause = false;
        // A change of speed made together with the toggle needs no round of its own, because
        // step() asks the host for the speed each time.
        m_requests.speedChanged = false;
        m_misses = 0;
        // There is no permission to ask for on X11, but without XTest no wheel can be made:
        // the capture stays paused and says why, instead of resuming and never scrolling.
        if (m_paused && !m_scroller.canScroll()) {
            qCWarning(lcScroll) << "automatic scrolling refused: the X server has no XTest";
            m_host.showToast(foundation::localized(QStringLiteral("无法自动滚动：X 服务器缺少 XTest 扩展")), 2.8);
            // Still paused, so the next round falls through to the idle wait below.
            showState(false);
            return;
        }
        m_paused = !m_paused;
        qCInfo(lcScroll) << (m_paused ? "automatic scrolling paused" : "automatic scrolling started");
        showState(!m_paused);
        return;
    }
    if (m_requests.speedChanged) {
        m_requests.speedChanged = false;
        m_requests.togglePause = false;
        // Misses counted at the old speed would make the next step a reduced single event.
        m_misses = 0;
        showState(false);
        return;
    }
    if (m_paused) {
        m_phase = Phase::paused;
        sleep(45, [this](bool) { cycle(); });
        return;
    }
    step();
}

// Shows the state and arranges the next round. On resuming, the window under the region is brought
// forward first and given 45 ms before the first wheel event.
void CaptureSession::showState(bool resuming)
{
    m_host.showState(frames(), height(), m_latest, m_paused);
    if (!resuming) {
        nextCycle();
        return;
    }
    m_scroller.activateTarget();
    sleep(45, [this](bool) { cycle(); });
}

// Scrolls, lets the content settle and goes on to the grab. The host's speed index is read again
// for the settling time, so it may differ from the one the scroll began with.
void CaptureSession::step()
{
    m_phase = Phase::stepping;
    m_scroller.step(m_host.speedIndex(), m_misses, [this](AutoScroller::Outcome outcome) {
        // Nothing was scrolled, so there is no frame to grab and no miss to count; the next round
        // tries again.
        if (outcome == AutoScroller::Outcome::userBusy) {
            cycle();
            return;
        }
        if (!afterScrollRequests()) {
            return;
        }
        m_phase = Phase::settling;
        sleep(speedRow(m_host.speedIndex()).settleMs, [this](bool interrupted) {
            if (interrupted && !afterScrollRequests()) {
                return;
            }
            grabAndMatch(false);
        });
    });
}

// Returns false when a request has taken over. The session may have ended by then, so the caller
// must return at once.
bool CaptureSession::afterScrollRequests()
{
    if (m_requests.cancelling()) {
        cancelPath();
        return false;
    }
    if (m_requests.stop) {
        finish(stopReason());
        return false;
    }
    if (m_requests.togglePause || m_requests.speedChanged) {
        // No frame for this step: the next one is matched across both steps.
        cycle();
        return false;
    }
    return true;
}

void CaptureSession::grabAndMatch(bool retry)
{
    m_phase = Phase::matching;
    m_host.grabFrame(whileRunning([retry](CaptureSession& session, QImage frame, std::exception_ptr error) {
        if (error) {
            session.failure(error);
            return;
        }
        // Both are shared because this function has returned by the time the worker fills them and
        // the main thread reads them. An exception from the worker travels as a pointer and is
        // handled in the completion.
        auto result = std::make_shared<std::optional<ScrollMatch>>();
        auto thrown = std::make_shared<std::exception_ptr>();
        // The worker gets its own handle on the image and does not read the session.
        const QImage latest = session.m_latest;
        session.m_host.runOffMain(
            [result, thrown, latest, frame] {
                try {
                    *result = findScrollMatch(latest, frame);
                } catch (...) {
                    *thrown = std::current_exception();
                }
            },
            session.whileRunning([result, thrown, frame, retry](CaptureSession& matching) {
                if (*thrown) {
                    matching.failure(*thrown);
                    return;
                }
                matching.matched(frame, *result, retry);
            }));
    }));
}

// A refused frame is grabbed once more after retryMs without scrolling again, in case the content
// was still moving. A second refusal counts as a miss.
void CaptureSession::matched(const QImage& frame, const std::optional<ScrollMatch>& match, bool retry)
{
    if (match) {
        append(frame, *match);
        return;
    }
    if (retry) {
        miss();
        return;
    }
    qCDebug(lcScroll) << "frame refused, trying once more";
    sleep(speedRow(m_host.speedIndex()).retryMs, [this](bool interrupted) {
        if (interrupted && !afterScrollRequests()) {
            return;
        }
        grabAndMatch(true);
    });
}

// Below the limit the next step runs with m_misses above 0, which makes the scroller send one
// reduced event. At the limit the session pauses instead of finishing, so the user can save, or
// resume with the count back at 0. m_latest is left alone: a later frame still has to join on to
// the last one stored.
void CaptureSession::miss()
{
    ++m_misses;
    qCInfo(lcScroll) << "no match twice: miss" << m_misses;
    if (m_misses < kMissesToPause) {
        cycle();
        return;
    }
    m_paused = true;
    m_misses = 0;
    m_host.showState(frames(), height(), m_latest, true);
    m_host.showToast(foundation::localized(QStringLiteral("已滚动到底部，按回车或点「完成」保存")), 2.6);
    qCInfo(lcScroll) << "scrolling capture paused: the content stopped moving";
    cycle();
}

void CaptureSession::append(const QImage& frame, const ScrollMatch& match)
{
    try {
        m_store->append(frame, match);
    } catch (...) {
        if (m_requests.cancelling()) {
            cancelPath();
        } else {
            failure(std::current_exception());
        }
        return;
    }
    // Set after the append has succeeded, so that it stays the frame the store ends with.
    m_latest = frame;
    m_host.showState(frames(), height(), frame, false);
    m_host.pulse();
    qCInfo(lcScroll).nospace() << "frame " << frames() << " joined: offset " << match.offset << ", header "
                               << match.headerHeight << ", footer " << match.footerHeight << ", height " << height();
    if (m_store->truncated()) {
        // Wide captures stop below 32000 rows (the store's memory bound): the limit that applied.
        finish(foundation::localized(QStringLiteral("已达到 {0} 像素上限"), {m_store->maxHeight()}));
    } else if (m_store->frames() >= kFrameLimit) {
        finish(foundation::localized(QStringLiteral("已达到 120 帧上限")));
    } else {
        m_misses = 0;
        cycle();
    }
}

// Composes the long image off the main thread, then delivers it. It needs the store that start()
// makes.
void CaptureSession::finish(const QString& reason)
{
    if (m_requests.cancelling()) {
        cancelPath();
        return;
    }
    m_phase = Phase::finishing;
    // Drops pending ticks and sleeps, whose callbacks would otherwise carry on with the capture
    // during composing.
    m_scroller.cancel();
    // Read before the worker starts, while the main thread still has the store to itself.
    const int frameCount = m_store->frames();
    const bool truncated = m_store->truncated();
    auto image = std::make_shared<QImage>();
    auto thrown = std::make_shared<std::exception_ptr>();
    // The worker's own share keeps the store alive even if the session goes first.
    std::shared_ptr<Session> store = m_store;
    m_host.runOffMain(
        [store, image, thrown] {
            try {
                QElapsedTimer timer;
                timer.start();
                *image = store->takeComposed();
                qCDebug(lcScroll) << "long image composed:" << image->size() << "in" << timer.elapsed() << "ms";
            } catch (...) {
                *thrown = std::current_exception();
            }
        },
        whileRunning([image, thrown, frameCount, truncated, reason](CaptureSession& session) {
            if (*thrown) {
                session.failure(*thrown);
                return;
            }
            session.m_store->reset(); // the strips go before the delivery
            session.deliverComposed(std::move(*image), frameCount, truncated, reason);
        }));
}

void CaptureSession::deliverComposed(QImage image, int frameCount, bool truncated, const QString& reason)
{
    // A cancel may have come while the worker was composing; deliver checks once more, because
    // styling takes another trip off the main thread.
    if (m_requests.cancelling()) {
        cancelPath();
        return;
    }
    const auto deliver = [this, frameCount, truncated, reason](const QImage& result) {
        if (m_requests.cancelling()) {
            cancelPath();
            return;
        }
        // Fewer than two frames means nothing was joined. Otherwise 5 frames making 800 × 4000
        // read "长图 800 × 4000 · 5 帧 · " and the reason.
        const QString text = frameCount < 2
            ? foundation::localized(QStringLiteral("未能可靠拼接，保留这一屏"))
            : foundation::localized(QStringLiteral("长图 {0} × {1} · {2} 帧 · {3}"),
                                    {result.width(), result.height(), frameCount, reason});
        // The text is passed a second time as a notice when a limit cut the capture short or a
        // single frame is all there is; an ordinary finish passes none.
        const bool notice = frameCount >= kFrameLimit || frameCount == 1 || truncated;
        qCInfo(lcScroll).noquote() << "scrolling capture delivered:" << result.width() << "x" << result.height()
                                   << "px," << frameCount << "frames";
        m_host.deliver(result, text, notice ? std::optional<QString>(text) : std::nullopt);
        end();
    };
    if (!m_style) {
        deliver(image);
        return;
    }
    // Starts out as the plain image: if the style throws, the assignment does not happen and the
    // plain one is delivered.
    auto styled = std::make_shared<QImage>(image);
    const auto style = m_style;
    m_host.runOffMain(
        [styled, style] {
            try {
                *styled = style(*styled);
            } catch (const std::exception& e) {
                qCWarning(lcScroll) << "styling the long window image failed, delivered plain:" << e.what();
            }
        },
        whileRunning([styled, deliver](CaptureSession&) { deliver(*styled); }));
}

void CaptureSession::cancelPath()
{
    qCInfo(lcScroll) << "scrolling capture cancelled";
    m_host.cancelled();
    end();
}

// Delivers what was joined so far together with the error's text, unless the user is cancelling.
// It composes on the calling thread, and if that throws too, falls back on the last frame joined.
void CaptureSession::failure(std::exception_ptr error)
{
    if (m_requests.cancelling()) {
        cancelPath();
        return;
    }
    QImage image;
    try {
        image = m_store->compose();
    } catch (...) {
        image = m_latest;
    }
    m_store->reset();
    const QString reason = foundation::errorText(error, foundation::localized(QStringLiteral("图像处理失败")));
    const QString text = foundation::localized(QStringLiteral("滚动中断，保留已捕获内容：{0}"), {reason});
    qCWarning(lcScroll).noquote() << "scrolling capture interrupted:" << reason;
    m_host.deliver(image, text, text);
    end();
}

// A second call returns at once, so the host is not told again. The phase is set first, which
// turns callbacks still under way into no-ops, and the host hears finished() after timers and
// strips are gone.
void CaptureSession::end()
{
    if (m_phase == Phase::ended) {
        return;
    }
    m_phase = Phase::ended;
    m_scroller.cancel();
    if (m_next != 0) {
        m_clock->cancel(m_next);
        m_next = 0;
    }
    if (m_store) {
        m_store->reset();
    }
    m_host.finished();
}

} // namespace vq::scroll
