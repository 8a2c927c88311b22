/*
 * Carries out one scroll step at a time and reports its outcome through a callback. step() looks
 * at the pointer and picks either a train of wheel ticks, which tick() schedules one by one on the
 * clock, or a single event at the region's centre. Both ways end in finish().
 */
#include "scroll/AutoScroller.h"

#include "platform/Pointer.h"
#include "platform/Services.h"
#include "platform/SyntheticScroll.h"
#include "scroll/ScrollLog.h"
#include "scroll/ScrollSpeed.h"

#include <utility>

namespace vq::scroll {

namespace {
platform::Pointer::State pointerNow()
{
    return platform::service<platform::Pointer>().state();
}
} // namespace

AutoScroller::AutoScroller(const Requests& requests, QRectF region, IslandFrame islandFrame)
    : m_requests(requests), m_region(region), m_islandFrame(std::move(islandFrame)),
      m_clock(platform::sharedService<platform::Clock>()),
      m_sleep(
          m_clock, [this] { return m_requests.any(); }, [this] { look(); })
{
}

AutoScroller::~AutoScroller()
{
    cancel();
}

void AutoScroller::begin()
{
    m_idle.point = pointerNow().location;
    m_idle.idleSince = 0;
}

void AutoScroller::look()
{
    m_idle.look(pointerNow().location, m_clock->uptime());
}

bool AutoScroller::insideRegion(QPointF p) const
{
    // A pointer on the region's edge may rest on the pixel just outside the window beneath,
    // where a wheel click would reach the desktop instead: only well inside counts.
    return m_region.adjusted(1, 1, -1, -1).contains(p);
}

// The island is widened by 8 points to the left and right, not up or down. With no island shown
// nothing counts as over it.
bool AutoScroller::overIsland(QPointF p) const
{
    const std::optional<QRectF> island = m_islandFrame ? m_islandFrame() : std::nullopt;
    return island && island->adjusted(-8, 0, 8, 0).contains(p);
}

// A step still under way is dropped without its callback being called. The new callback may run
// before this returns, for instance when a request is already pending at the first tick.
void AutoScroller::step(int speed, int misses, std::function<void(Outcome)> done)
{
    cancel();
    m_done = std::move(done);
    look();
    const double full = stepPoints(speed, m_region.height());
    const double reduced = reducedStep(full, misses);
    const platform::Pointer::State pointer = pointerNow();
    const bool single = overIsland(pointer.location) || !insideRegion(pointer.location) || misses >= 1;
    if (!single) {
        const SpeedRow& row = speedRow(speed);
        tick(0, row.ticks, tickPoints(speed, full), row.tickIntervalMs);
        return;
    }
    // The single event goes to the region's centre rather than the pointer, so it waits for a hand
    // at rest: released buttons and 0.11 s without movement. Otherwise nothing is posted and the
    // caller may try again.
    if (pointer.anyDown || !m_idle.restedFor(0.11, m_clock->uptime())) {
        m_sleep.start(30, [this](bool) { finish(Outcome::userBusy); });
        return;
    }
    const int amount = singleEventPoints(reduced);
    qCDebug(lcScroll) << "wheel event of" << amount << "points at the region's centre";
    platform::service<platform::SyntheticScroll>().scrollAt(m_region.center(), amount);
    m_task = m_clock->after(0.0, [this] { finish(Outcome::scrolled); });
}

void AutoScroller::tick(int slot, int count, int points, int intervalMs)
{
    m_task = 0;
    // Reached when a button was held during the last slot.
    if (slot >= count) {
        finish(Outcome::scrolled);
        return;
    }
    if (m_requests.any()) {
        finish(Outcome::interrupted);
        return;
    }
    const platform::Pointer::State pointer = pointerNow();
    if (pointer.anyDown) {
        // A held button: this slot posts nothing, the train goes on.
        m_task = m_clock->after(0.020, [=, this] { tick(slot + 1, count, points, intervalMs); });
        return;
    }
    if (overIsland(pointer.location) || !insideRegion(pointer.location)) {
        finish(Outcome::scrolled); // what scrolled so far is a step
        return;
    }
    platform::service<platform::SyntheticScroll>().scrollAtPointer(points);
    if (slot + 1 >= count) {
        finish(Outcome::scrolled);
        return;
    }
    // No wait follows the last tick: 3 ticks at 20 ms go out at 0, 20 and 40 ms, and the step ends
    // at 40.
    m_task = m_clock->after(intervalMs / 1000.0, [=, this] { tick(slot + 1, count, points, intervalMs); });
}

bool AutoScroller::canScroll() const
{
    return platform::service<platform::SyntheticScroll>().canScroll();
}

void AutoScroller::activateTarget()
{
    platform::service<platform::SyntheticScroll>().activateWindowAt(m_region.center());
}

void AutoScroller::finish(Outcome outcome)
{
    m_task = 0;
    // Emptied before the call, since the callback may start the next step, which stores its own.
    if (auto done = std::exchange(m_done, nullptr)) {
        done(outcome);
    }
}

void AutoScroller::cancel()
{
    if (m_task != 0) {
        m_clock->cancel(m_task);
        m_task = 0;
    }
    m_sleep.cancel();
    m_done = nullptr;
}

} // namespace vq::scroll
