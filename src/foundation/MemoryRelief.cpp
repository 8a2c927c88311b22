/*
 * Runs registered cache-emptying handlers, at once or after a delay. When a scheduled task fires
 * it calls relieve() and then trims the heap; relieve() by itself does not trim. The shared
 * instance registers handlers for skin images and the text recogniser on first use.
 */
#include "foundation/MemoryRelief.h"

#include "foundation/SkinImage.h"
#include "platform/Clock.h"
#include "platform/Services.h"
#include "platform/TextRecognizer.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <malloc.h>

namespace vq::foundation {

namespace {

void returnFreeMemory()
{
    ::malloc_trim(0);
}

} // namespace

MemoryRelief::~MemoryRelief()
{
    cancelPending();
}

// Clears the task and the clock even if the clock is gone, so isPending() is false afterwards.
void MemoryRelief::cancelPending()
{
    if (m_pendingTask != 0) {
        if (const auto pendingClock = m_pendingClock.lock()) {
            pendingClock->cancel(m_pendingTask);
        }
    }
    m_pendingTask = 0;
    m_pendingClock.reset();
}

MemoryRelief& MemoryRelief::shared()
{
    static MemoryRelief relief;
    // The foundation's own caches; the other owners register theirs.
    static const bool registered = [] {
        relief.addHandler(MemoryReliefStage::skinImages, &trimSkinImageCache);
        // The recogniser is looked up when the handler runs, not when it is registered.
        relief.addHandler(MemoryReliefStage::textRecognition,
                          [] { platform::service<platform::TextRecognizer>().releaseResources(); });
        return true;
    }();
    Q_UNUSED(registered);
    return relief;
}

std::shared_ptr<platform::Clock> MemoryRelief::clock() const
{
    return m_fixedClock ? m_fixedClock : platform::sharedService<platform::Clock>();
}

MemoryRelief::HandlerId MemoryRelief::addHandler(MemoryReliefStage stage, std::function<void()> handler)
{
    // Ids rise across all stages, and the map sorts by stage and then id, which gives relieve()
    // its order.
    const HandlerId id = m_nextHandler++;
    m_handlers.emplace(std::pair{stage, id}, std::move(handler));
    return id;
}

void MemoryRelief::removeHandler(HandlerId id)
{
    // The id is only the second half of the key, so the whole map is searched; an unknown id
    // removes nothing.
    std::erase_if(m_handlers, [id](const auto& entry) { return entry.first.second == id; });
}

void MemoryRelief::schedule(double delay)
{
    cancelPending();
    const std::shared_ptr<platform::Clock> now = clock();
    const quint64 generation = ++m_generation;
    m_pendingClock = now;
    m_pendingTask = now->after(delay, [this, generation] {
        if (generation != m_generation) {
            return;
        }
        // Cleared before the handlers run, so a handler that calls schedule() keeps its new
        // pending task.
        m_pendingTask = 0;
        m_pendingClock.reset();
        relieve();
        returnFreeMemory();
    });
}

void MemoryRelief::relieve()
{
    // A handler may register or remove handlers; run a copy.
    const auto handlers = m_handlers;
    // With the copy, a handler removed during the run is still called this time, and one added
    // waits for the next relief.
    for (const auto& [key, handler] : handlers) {
        handler();
    }
}

void scheduleMemoryRelief(double delay)
{
    MemoryRelief::shared().schedule(delay);
}

void relieveMemory()
{
    MemoryRelief::shared().relieve();
}

void relieveMallocPressure()
{
    // Without an application object there is nothing to queue on, so the trim runs immediately.
    if (QCoreApplication* app = QCoreApplication::instance()) {
        QMetaObject::invokeMethod(app, &returnFreeMemory, Qt::QueuedConnection);
    } else {
        returnFreeMemory();
    }
}

MemoryRelief::HandlerId addMemoryReliefHandler(MemoryReliefStage stage, std::function<void()> handler)
{
    return MemoryRelief::shared().addHandler(stage, std::move(handler));
}

void removeMemoryReliefHandler(MemoryRelief::HandlerId id)
{
    MemoryRelief::shared().removeHandler(id);
}

} // namespace vq::foundation
