#pragma once

#include "platform/Clock.h"

#include <map>
#include <utility>

namespace vq::platform {

// Time that moves only when told. Scheduled work runs inside advance(), in order of due time
// (ties in order of scheduling), with uptime() reading the task's due time while it runs.
class FakeClock final : public Clock {
public:
    explicit FakeClock(double uptime = 1000.0, double wallTime = 1'800'000'000.0)
        : m_uptime(uptime), m_wallOffset(wallTime - uptime)
    {
    }

    double uptime() const override { return m_uptime; }
    double wallTime() const override { return m_uptime + m_wallOffset; }
    TaskId after(double delay, std::function<void()> work) override;
    TaskId every(double interval, std::function<void()> work) override;
    void cancel(TaskId id) override;

    // Moves time forward by seconds, running everything that falls due on the way.
    void advance(double seconds);
    // Runs what is due now (work scheduled with a delay of 0).
    void runDue() { advance(0.0); }
    int pendingCount() const { return static_cast<int>(m_tasks.size()); }

private:
    struct Task {
        double interval; // > 0 for repeating work
        std::function<void()> work;
    };
    using Key = std::pair<double, TaskId>; // due time, id

    double m_uptime;
    double m_wallOffset;
    TaskId m_nextId = 1;
    std::map<Key, Task> m_tasks;
};

} // namespace vq::platform
