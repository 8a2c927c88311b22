#pragma once

#include "platform/Clock.h"

#include <functional>
#include <memory>

namespace vq::scroll {

// A wait of the scrolling capture that ends early when a request comes: it looks at the
// requests every 25 ms at most, so a key takes effect within one slice even during a long
// settle wait. look runs at each slice (the pointer's idle bookkeeping). Main thread.
class InterruptibleSleep {
public:
    static constexpr int kSliceMs = 25;

    InterruptibleSleep(std::shared_ptr<platform::Clock> clock, std::function<bool()> requested,
                       std::function<void()> look);
    ~InterruptibleSleep();
    InterruptibleSleep(const InterruptibleSleep&) = delete;
    InterruptibleSleep& operator=(const InterruptibleSleep&) = delete;

    // Waits ms milliseconds, then calls done(interrupted). A wait under 1 ms only looks and
    // answers at the next turn of the event loop. A new start replaces a running wait.
    void start(int ms, std::function<void(bool interrupted)> done);
    void cancel();
    bool running() const { return m_task != 0; }

private:
    void slice();
    void finish(bool interrupted);

    std::shared_ptr<platform::Clock> m_clock;
    std::function<bool()> m_requested;
    std::function<void()> m_look;
    std::function<void(bool)> m_done;
    int m_remaining = 0;
    platform::Clock::TaskId m_task = 0;
};

} // namespace vq::scroll
