#pragma once

#include "platform/Clock.h"
#include "scroll/InterruptibleSleep.h"
#include "scroll/PointerIdle.h"
#include "scroll/ScrollRequests.h"

#include <QRectF>

#include <functional>
#include <memory>
#include <optional>

namespace vq::scroll {

// One automatic-scrolling step of a capture region: a train of small wheel ticks where the
// pointer rests inside the region, otherwise one wheel event at the region's centre with the
// pointer put back. Geometry is global y-up points. Main thread.
class AutoScroller {
public:
    enum class Outcome { scrolled, interrupted, userBusy };
    // Where the island's panel is now (none when hidden); a step never scrolls under it.
    using IslandFrame = std::function<std::optional<QRectF>()>;

    AutoScroller(const Requests& requests, QRectF region, IslandFrame islandFrame);
    ~AutoScroller();

    // Starts the region's pointer bookkeeping from where the pointer is now.
    void begin();
    // Looks at the pointer (updates the idle bookkeeping).
    void look();
    PointerIdle& idle() { return m_idle; }
    InterruptibleSleep& sleeper() { return m_sleep; }
    void setRegion(QRectF region) { m_region = region; }

    // One step at speed index speed; misses > 0 makes it the reduced single event.
    void step(int speed, int misses, std::function<void(Outcome)> done);
    // Whether wheel input can be made at all (not on an X server without XTest).
    bool canScroll() const;
    // Brings the window under the region's centre forward before scrolling starts.
    void activateTarget();
    void cancel();

private:
    bool overIsland(QPointF p) const;
    bool insideRegion(QPointF p) const;
    void tick(int slot, int count, int points, int intervalMs);
    void finish(Outcome outcome);

    const Requests& m_requests;
    QRectF m_region;
    IslandFrame m_islandFrame;
    std::shared_ptr<platform::Clock> m_clock;
    PointerIdle m_idle;
    InterruptibleSleep m_sleep;
    std::function<void(Outcome)> m_done;
    platform::Clock::TaskId m_task = 0;
};

} // namespace vq::scroll
