#pragma once

#include <QtGlobal>

#include <functional>
#include <map>
#include <memory>
#include <utility>

namespace vq::platform {
class Clock;
} // namespace vq::platform

namespace vq::foundation {

// The owners of the caches a relief empties, in the order they are emptied.
enum class MemoryReliefStage {
    motionImages, // window open and close motion snapshots
    lazyPasteboard, // the editor's lazily encoded pasteboard item, when the pasteboard moved on
    toolbarIcons,
    skinImages, // all but "status-logo"
    noteLayouts,
    cardSymbols,
    feedback, // finished players, rendered sounds, throttle times
    textRecognition, // the recogniser's loaded engines, once no recognition runs
    urlCache,
};

// Drops image caches after bursts of heavy work, debounced: a new schedule replaces the pending
// one, so a run of closings leads to one relief after the last. Owners register what to empty.
// Main thread.
class MemoryRelief {
public:
    using HandlerId = quint64;

    // On the clock service as it is at each scheduling.
    MemoryRelief() = default;
    // On a given clock (tests).
    explicit MemoryRelief(std::shared_ptr<platform::Clock> clock) : m_fixedClock(std::move(clock)) {}
    // Cancels a pending relief, on the clock it went to.
    ~MemoryRelief();
    MemoryRelief(const MemoryRelief&) = delete;
    MemoryRelief& operator=(const MemoryRelief&) = delete;

    static MemoryRelief& shared();

    HandlerId addHandler(MemoryReliefStage stage, std::function<void()> handler);
    void removeHandler(HandlerId id);

    // Cancels a pending relief and schedules one after delay seconds, followed by the allocator request.
    void schedule(double delay);
    bool isPending() const { return m_pendingTask != 0; }
    // Empties every registered cache now, stage by stage (registration order within a stage).
    void relieve();

private:
    std::shared_ptr<platform::Clock> clock() const;
    void cancelPending();

    std::shared_ptr<platform::Clock> m_fixedClock;
    // The clock the pending task was scheduled on, to cancel it there; a clock that is gone took
    // its tasks with it.
    std::weak_ptr<platform::Clock> m_pendingClock;
    quint64 m_pendingTask = 0;
    // Bumped by every schedule, so a task that escaped cancellation does nothing.
    quint64 m_generation = 0;
    HandlerId m_nextHandler = 1;
    std::map<std::pair<MemoryReliefStage, HandlerId>, std::function<void()>> m_handlers;
};

// The shared relief's operations, as the callers name them.
void scheduleMemoryRelief(double delay);
void relieveMemory();
// Asks the allocator, at the next turn of the main event loop, to return free memory to the system.
void relieveMallocPressure();
// Registers a cache owner's trim with the shared relief; returns the id to remove it with.
MemoryRelief::HandlerId addMemoryReliefHandler(MemoryReliefStage stage, std::function<void()> handler);
void removeMemoryReliefHandler(MemoryRelief::HandlerId id);

} // namespace vq::foundation
