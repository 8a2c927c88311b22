/*
 * Counts the work in progress under a mutex, so that closing can refuse newcomers and wait for the
 * count to reach zero.
 */
#include "shelf/controller/BackgroundWorkGate.h"

namespace vq::shelf {

BackgroundWorkGate::BackgroundWorkGate() : m_state(std::make_shared<State>()) {}

bool BackgroundWorkGate::run(const std::function<void()>& work) const
{
    {
        const std::lock_guard lock(m_state->mutex);
        if (m_state->closed) {
            return false;
        }
        ++m_state->running;
    }
    // Runs unlocked, so pieces of work can overlap.
    work();
    const std::lock_guard lock(m_state->mutex);
    if (--m_state->running == 0) {
        m_state->idle.notify_all();
    }
    return true;
}

void BackgroundWorkGate::close() const
{
    std::unique_lock lock(m_state->mutex);
    m_state->closed = true;
    // Waiting releases the mutex, which run() needs to lower the count.
    m_state->idle.wait(lock, [this] { return m_state->running == 0; });
}

} // namespace vq::shelf
