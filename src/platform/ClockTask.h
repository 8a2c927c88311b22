#pragma once

#include "platform/Clock.h"

#include <functional>
#include <memory>

namespace vq::platform {

// One piece of work scheduled on the clock service, cancelled on the clock it went to even when
// the service has been replaced since (cancelling once that clock is gone does nothing). A new
// schedule replaces a pending one; destroying the task cancels it. Main thread.
class ClockTask {
public:
    ClockTask() = default;
    ~ClockTask() { cancel(); }
    ClockTask(const ClockTask&) = delete;
    ClockTask& operator=(const ClockTask&) = delete;

    void after(double delay, std::function<void()> work);
    void every(double interval, std::function<void()> work);
    void cancel();
    // Forgets a one-shot task that has run (its work calls this), without cancelling anything.
    void done()
    {
        m_clock.reset();
        m_id = 0;
    }
    bool isPending() const { return m_id != 0; }

private:
    std::weak_ptr<Clock> m_clock;
    Clock::TaskId m_id = 0;
};

} // namespace vq::platform
