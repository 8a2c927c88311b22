/*
 * Runs the release callback after a quiet delay. restart replaces the pending task, and fire
 * either releases once or, while busy reports true, begins a whole new delay.
 */
#include "app/IdleMemoryRelease.h"

#include "app/AppLog.h"
#include "platform/Services.h"

namespace vq::app {

IdleMemoryRelease::IdleMemoryRelease(std::function<bool()> busy, std::function<void()> release, double delay)
    : m_busy(std::move(busy)), m_release(std::move(release)), m_delay(delay)
{
}

IdleMemoryRelease::~IdleMemoryRelease()
{
    cancel();
}

void IdleMemoryRelease::cancel()
{
    if (m_task != 0 && m_clock) {
        m_clock->cancel(m_task);
    }
    m_task = 0;
    m_clock.reset();
}

void IdleMemoryRelease::restart()
{
    cancel();
    m_clock = platform::sharedService<platform::Clock>();
    // The weak pointer expires with this object, so a task that still runs later does not touch
    // it.
    m_task = m_clock->after(m_delay, [this, alive = std::weak_ptr<int>(m_alive)] {
        if (!alive.expired()) {
            fire();
        }
    });
}

void IdleMemoryRelease::fire()
{
    m_task = 0;
    m_clock.reset();
    if (m_busy && m_busy()) {
        restart();
        return;
    }
    qCInfo(lcApp) << "idle: kept memory given back";
    if (m_release) {
        m_release();
    }
}

} // namespace vq::app
