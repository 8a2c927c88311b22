#pragma once

#include "platform/Services.h"

#include <QtGlobal>

#include <functional>

namespace vq::platform {

// Uptime, wall time and delayed or repeating work that can be cancelled. Every timed behaviour
// of the program goes through this, so tests run on fake time. Work runs on the main thread.
class Clock {
public:
    using TaskId = quint64; // 0 is never a valid task

    virtual ~Clock() = default;

    // Seconds since an arbitrary start, monotonic.
    virtual double uptime() const = 0;
    // Seconds since 1970-01-01 UTC.
    virtual double wallTime() const = 0;

    // Runs work once after delay seconds (0 or less: at the next turn of the event loop).
    virtual TaskId after(double delay, std::function<void()> work) = 0;
    // Runs work every interval seconds until cancelled.
    virtual TaskId every(double interval, std::function<void()> work) = 0;
    // Cancels a pending task; unknown or finished ids are ignored.
    virtual void cancel(TaskId id) = 0;
};

template <>
std::shared_ptr<Clock> makeDefaultService<Clock>();

} // namespace vq::platform
