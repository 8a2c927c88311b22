/*
 * Splits a wait into short tasks on the clock, with a look and a check for requests between them.
 * One task is pending at a time; its id in m_task is what cancel() and running() go by.
 */
#include "scroll/InterruptibleSleep.h"

#include <algorithm>
#include <utility>

namespace vq::scroll {

InterruptibleSleep::InterruptibleSleep(std::shared_ptr<platform::Clock> clock, std::function<bool()> requested,
                                       std::function<void()> look)
    : m_clock(std::move(clock)), m_requested(std::move(requested)), m_look(std::move(look))
{
}

InterruptibleSleep::~InterruptibleSleep()
{
    // The pending task captures this, so it must not outlive the object.
    cancel();
}

void InterruptibleSleep::start(int ms, std::function<void(bool)> done)
{
    cancel();
    m_done = std::move(done);
    m_remaining = ms;
    if (ms < 1) {
        m_look();
        const bool interrupted = m_requested();
        m_task = m_clock->after(0.0, [this, interrupted] { finish(interrupted); });
        return;
    }
    slice();
}

void InterruptibleSleep::slice()
{
    m_look();
    if (m_requested()) {
        // Answer on a fresh turn of the event loop: the caller may start the next wait from done.
        m_task = m_clock->after(0.0, [this] { finish(true); });
        return;
    }
    const int ms = std::min(m_remaining, kSliceMs);
    // A wait of 60 ms runs as slices of 25, 25 and 10.
    m_task = m_clock->after(ms / 1000.0, [this, ms] {
        m_task = 0;
        m_remaining -= ms;
        if (m_remaining > 0) {
            slice();
            return;
        }
        m_look();
        finish(m_requested());
    });
}

void InterruptibleSleep::finish(bool interrupted)
{
    m_task = 0;
    // Emptied before the call, because done may start the next wait, which stores its own callback
    // in m_done.
    auto done = std::exchange(m_done, nullptr);
    if (done) {
        done(interrupted);
    }
}

void InterruptibleSleep::cancel()
{
    if (m_task != 0) {
        m_clock->cancel(m_task);
        m_task = 0;
    }
    m_done = nullptr;
}

} // namespace vq::scroll
