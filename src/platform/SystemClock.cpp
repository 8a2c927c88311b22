/*
 * Runs delayed and repeating work on Qt timers and reads elapsed and calendar time. Both kinds of
 * request share one path that files a timer under a fresh id, where it stays until its single shot
 * fires, it is cancelled or the clock is destroyed.
 */
#include "platform/SystemClock.h"

#include "platform/FakeClock.h"
#include "platform/Services.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <cmath>

namespace vq::platform {

SystemClock::SystemClock()
{
    m_elapsed.start();
}

SystemClock::~SystemClock()
{
    // The timers have no parent, so nothing else would delete them.
    for (QTimer* timer : std::as_const(m_timers)) {
        delete timer;
    }
}

double SystemClock::uptime() const
{
    return static_cast<double>(m_elapsed.nsecsElapsed()) / 1e9;
}

double SystemClock::wallTime() const
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration<double>(now).count();
}

Clock::TaskId SystemClock::after(double delay, std::function<void()> work)
{
    return start(delay, false, std::move(work));
}

Clock::TaskId SystemClock::every(double interval, std::function<void()> work)
{
    return start(interval, true, std::move(work));
}

Clock::TaskId SystemClock::start(double seconds, bool repeating, std::function<void()> work)
{
    Q_ASSERT_X(QThread::currentThread() == thread(), "SystemClock", "schedule from the main thread");
    const TaskId id = m_nextId++;
    auto* timer = new QTimer;
    timer->setTimerType(Qt::PreciseTimer);
    timer->setSingleShot(!repeating);
    // Rounded to whole milliseconds: 0.0166 s gives 17, and a negative delay gives 0.
    timer->setInterval(std::max(0, static_cast<int>(std::lround(seconds * 1000.0))));
    QObject::connect(timer, &QTimer::timeout, this, [this, id, repeating, work = std::move(work)] {
        if (!repeating) {
            // Taken out before work runs, so cancelling this id from inside work finds nothing;
            // deletion is deferred because the timer is still emitting.
            if (QTimer* done = m_timers.take(id)) {
                done->deleteLater();
            }
        }
        work();
    });
    m_timers.insert(id, timer);
    timer->start();
    return id;
}

void SystemClock::cancel(TaskId id)
{
    if (QTimer* timer = m_timers.take(id)) {
        // The deferred deletion leaves the timer alive for a while, so it must stop firing now.
        timer->stop();
        timer->deleteLater();
    }
}

template <>
std::shared_ptr<Clock> makeDefaultService<Clock>()
{
    if (useFakes()) {
        return std::make_shared<FakeClock>();
    }
    return std::make_shared<SystemClock>();
}

} // namespace vq::platform
