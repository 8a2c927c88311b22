/*
 * Pins joining threads to separate cores and later restores their former masks. The constructor
 * gathers the allowed cores, join() hands them out and records each old mask, and the destructor
 * applies those masks again. Outside Linux m_spreads stays false, so join() returns at once.
 */
#include "foundation/png/CoreSpread.h"

#include <atomic>

#ifdef __linux__
#include <sched.h>
#include <unistd.h>
#endif

namespace vq::foundation::png {

namespace {

std::atomic<unsigned> g_spreads{0};
// Spread numbers start at 1, so 0 means no spread joined yet.
thread_local unsigned t_joined = 0; // the spread this thread joined last

} // namespace

struct CoreSpread::Held {
#ifdef __linux__
    pid_t thread;
    cpu_set_t cores; // what the thread could use before
#endif
};

CoreSpread::CoreSpread(int threads) : m_id(++g_spreads)
{
#ifdef __linux__
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) {
        return;
    }
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &allowed)) {
            m_free.append(cpu);
        }
    }
    // With four allowed cores, four threads are spread and three are not.
    m_spreads = m_free.size() > 1 && threads >= m_free.size();
    if (m_spreads) {
        m_held.reserve(size_t(m_free.size()));
    }
#else
    Q_UNUSED(threads);
#endif
}

CoreSpread::~CoreSpread()
{
#ifdef __linux__
    // Every task has run: the threads that joined are between tasks or back in their pool.
    for (const Held& held : m_held) {
        // The stored thread id is needed because 0 would mean the destroying thread.
        sched_setaffinity(held.thread, sizeof held.cores, &held.cores);
    }
#endif
}

void CoreSpread::join()
{
    if (!m_spreads || t_joined == m_id) {
        return;
    }
    t_joined = m_id;
#ifdef __linux__
    Held held{gettid(), {}};
    if (sched_getaffinity(0, sizeof held.cores, &held.cores) != 0) {
        return;
    }
    int core = -1;
    {
        std::lock_guard lock(m_mutex);
        if (m_free.isEmpty()) {
            return;
        }
        const int here = sched_getcpu();
        // Staying on the current core spares the thread a move.
        core = m_free.contains(here) ? here : m_free.first();
        m_free.removeOne(core);
    }
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(core, &one);
    if (sched_setaffinity(0, sizeof one, &one) != 0) {
        return;
    }
    std::lock_guard lock(m_mutex);
    m_held.push_back(held);
#endif
}

} // namespace vq::foundation::png
