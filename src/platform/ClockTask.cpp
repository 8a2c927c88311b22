/*
 * Schedules work on the current clock service and remembers that clock weakly beside the task id,
 * because an id means something only to the clock that issued it.
 */
#include "platform/ClockTask.h"

#include "platform/Services.h"

namespace vq::platform {

void ClockTask::after(double delay, std::function<void()> work)
{
    // Otherwise the new id would overwrite the pending one, which could then not be cancelled.
    cancel();
    const std::shared_ptr<Clock> clock = sharedService<Clock>();
    m_clock = clock;
    m_id = clock->after(delay, std::move(work));
}

void ClockTask::every(double interval, std::function<void()> work)
{
    cancel();
    const std::shared_ptr<Clock> clock = sharedService<Clock>();
    m_clock = clock;
    m_id = clock->every(interval, std::move(work));
}

void ClockTask::cancel()
{
    if (m_id != 0) {
        if (const std::shared_ptr<Clock> clock = m_clock.lock()) {
            clock->cancel(m_id);
        }
    }
    done();
}

} // namespace vq::platform
