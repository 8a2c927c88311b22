/*
 * Runs the sway as a small state machine: update() arms it, waits and starts the timer, then
 * tick() passes the elapsed time to the hooks until stop() disarms it.
 */
#include "shelf/controller/ShelfBreeze.h"

#include <utility>

namespace vq::shelf {

ShelfBreeze::ShelfBreeze(Hooks hooks) : m_hooks(std::move(hooks)) {}

void ShelfBreeze::update(double now)
{
    if (!m_hooks.allowed()) {
        // Stops once, so repeated disallowed passes do not call reset again.
        if (m_wasAllowed || m_startedAt) {
            stop();
        }
        return;
    }
    if (!m_wasAllowed) {
        m_wasAllowed = true;
        // Armed at 10.0, the sway starts from 10.15 or 10.25.
        m_nextAt = now + (m_hooks.needsIntroduction() ? kIntroductionWait : kWait);
    }
    if (m_startedAt || now < m_nextAt) {
        return;
    }
    m_startedAt = now;
    m_hooks.introduced();
    // The timer dies with this object, so its work never outlives it.
    m_timer.every(kInterval, [this] { tick(); });
}

void ShelfBreeze::tick()
{
    if (m_startedAt && m_hooks.allowed()) {
        m_hooks.apply(m_hooks.now() - *m_startedAt);
    } else {
        stop();
    }
}

void ShelfBreeze::stop()
{
    m_timer.cancel();
    m_startedAt.reset();
    m_wasAllowed = false;
    m_hooks.reset();
}

} // namespace vq::shelf
