#include "platform/FakeClock.h"

#include <algorithm>

namespace vq::platform {

Clock::TaskId FakeClock::after(double delay, std::function<void()> work)
{
    const TaskId id = m_nextId++;
    m_tasks.emplace(Key{m_uptime + std::max(0.0, delay), id}, Task{0.0, std::move(work)});
    return id;
}

Clock::TaskId FakeClock::every(double interval, std::function<void()> work)
{
    const TaskId id = m_nextId++;
    // A non-positive interval would repeat forever within one advance; clamp to a tiny step.
    const double step = std::max(interval, 1e-6);
    m_tasks.emplace(Key{m_uptime + step, id}, Task{step, std::move(work)});
    return id;
}

void FakeClock::cancel(TaskId id)
{
    for (auto it = m_tasks.begin(); it != m_tasks.end(); ++it) {
        if (it->first.second == id) {
            m_tasks.erase(it);
            return;
        }
    }
}

void FakeClock::advance(double seconds)
{
    const double target = m_uptime + std::max(0.0, seconds);
    while (!m_tasks.empty() && m_tasks.begin()->first.first <= target) {
        auto node = m_tasks.extract(m_tasks.begin());
        m_uptime = std::max(m_uptime, node.key().first);
        Task& task = node.mapped();
        if (task.interval > 0.0) {
            // Reinsert under the same id first so the work may cancel itself.
            auto work = task.work;
            node.key().first += task.interval;
            m_tasks.insert(std::move(node));
            work();
        } else {
            task.work();
        }
    }
    m_uptime = target;
}

} // namespace vq::platform
