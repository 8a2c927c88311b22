/*
 * Runs the steps of all subscribers from one clock task, set for the earliest due step.
 * Subscribing, unsubscribing and waking each end in arm(), so the task follows the list as it
 * changes. A wake-up first collects the due ids and moves their due times on, then runs the steps.
 */
#include "platform/FrameTicker.h"

#include "platform/Clock.h"
#include "platform/Services.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace vq::platform {

namespace {

// Timers fire on whole milliseconds: steps closer than this are the same instant.
constexpr double kSameInstant = 0.001;

} // namespace

// The source is left without a ticker, so its destructor cancels nothing.
FrameTicker::Subscription::Subscription(Subscription&& other) noexcept
    : m_ticker(std::exchange(other.m_ticker, nullptr)), m_id(std::exchange(other.m_id, 0))
{
}

FrameTicker::Subscription& FrameTicker::Subscription::operator=(Subscription&& other) noexcept
{
    if (this != &other) {
        // Ends the subscription held so far; overwriting it would leave its step running with no
        // handle to stop it.
        cancel();
        m_ticker = std::exchange(other.m_ticker, nullptr);
        m_id = std::exchange(other.m_id, 0);
    }
    return *this;
}

void FrameTicker::Subscription::cancel()
{
    if (FrameTicker* ticker = std::exchange(m_ticker, nullptr)) {
        ticker->unsubscribe(std::exchange(m_id, 0));
    }
}

FrameTicker::~FrameTicker()
{
    Q_ASSERT_X(m_subscribers.empty(), "FrameTicker", "subscriptions outlive their ticker");
}

FrameTicker& FrameTicker::shared()
{
    // Never destroyed: animations may end while the program's statics go away.
    static auto* ticker = new FrameTicker;
    return *ticker;
}

FrameTicker::Subscription FrameTicker::subscribe(double interval, std::function<void()> step)
{
    const double now = service<Clock>().uptime();
    // The first subscriber after an empty spell starts a new grid.
    if (m_subscribers.empty()) {
        m_epoch = now;
    }
    // Keeps nextOnGrid from dividing by zero.
    interval = std::max(interval, kSameInstant);
    const quint64 id = m_nextId++;
    m_subscribers.push_back(Subscriber{id, interval, nextOnGrid(interval, now), std::move(step)});
    arm();
    return Subscription(this, id);
}

void FrameTicker::unsubscribe(quint64 id)
{
    std::erase_if(m_subscribers, [id](const Subscriber& s) { return s.id == id; });
    arm();
}

// Returns the first grid point more than kSameInstant past after. With epoch 10 and interval 0.05,
// after = 10.0995 gives floor(2.01) + 1 = 3 steps, so 10.15: the point at 10.10 counts as reached.
double FrameTicker::nextOnGrid(double interval, double after) const
{
    const double steps = std::floor((after + kSameInstant - m_epoch) / interval) + 1;
    return m_epoch + steps * interval;
}

void FrameTicker::wake()
{
    const double now = service<Clock>().uptime();
    // Steps may end or start subscriptions: work from the ids due now, looked up again each time.
    std::vector<quint64> due;
    for (Subscriber& s : m_subscribers) {
        if (s.due <= now + kSameInstant) {
            due.push_back(s.id);
            // Counted from now, not from the old due time, which drops missed steps.
            s.due = nextOnGrid(s.interval, now);
        }
    }
    for (quint64 id : due) {
        auto it =
            std::find_if(m_subscribers.begin(), m_subscribers.end(), [id](const Subscriber& s) { return s.id == id; });
        if (it != m_subscribers.end()) {
            // A copy: the step may end its own subscription.
            const std::function<void()> step = it->step;
            step();
        }
    }
    arm();
}

void FrameTicker::arm()
{
    if (m_subscribers.empty()) {
        m_timer.cancel();
        return;
    }
    double next = std::numeric_limits<double>::infinity();
    for (const Subscriber& s : m_subscribers) {
        next = std::min(next, s.due);
    }
    m_timer.after(next - service<Clock>().uptime(), [this] {
        // Comes before wake(), which arms the timer again.
        m_timer.done();
        wake();
    });
}

} // namespace vq::platform
