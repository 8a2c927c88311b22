#pragma once

#include "platform/Clock.h"

#include <functional>
#include <memory>

namespace vq::app {

// Gives back the memory kept for quick captures, and the caches, once the program has been idle a
// while: every capture's entry restarts the wait, and a capture still running when it ends makes
// it wait again. A person at work keeps the quick path; a program left in the tray shrinks. On
// the clock service as it was at the restart. Main thread.
class IdleMemoryRelease final {
public:
    static constexpr double kIdleDelay = 30.0;

    IdleMemoryRelease(std::function<bool()> busy, std::function<void()> release, double delay = kIdleDelay);
    ~IdleMemoryRelease();
    IdleMemoryRelease(const IdleMemoryRelease&) = delete;
    IdleMemoryRelease& operator=(const IdleMemoryRelease&) = delete;

    // Activity: the release comes delay seconds from now, once.
    void restart();
    bool isPending() const { return m_task != 0; }

private:
    void cancel();
    void fire();

    std::function<bool()> m_busy;
    std::function<void()> m_release;
    double m_delay;
    std::shared_ptr<platform::Clock> m_clock; // the pending task's clock
    platform::Clock::TaskId m_task = 0;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

} // namespace vq::app
