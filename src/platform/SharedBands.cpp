/*
 * Splits a job into numbered bands that the caller and pool threads claim from one shared counter,
 * so no band is handed out twice. The caller claims bands too, then blocks until the count of
 * finished ones reaches the total.
 */
#include "platform/SharedBands.h"

#include <QThreadPool>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace vq::platform {

namespace {

// Shared with helpers that may outlive the call.
struct Bands {
    Bands(int n, std::function<void(int)> w) : count(n), work(std::move(w)) {}

    const int count;
    const std::function<void(int)> work;
    std::atomic<int> next{0};
    std::atomic<int> done{0};
    std::mutex mutex;
    std::condition_variable finished;

    void drain()
    {
        for (int band = next.fetch_add(1); band < count; band = next.fetch_add(1)) {
            work(band);
            if (done.fetch_add(1) + 1 == count) {
                // Without the lock, the last band could notify between the caller's check of done
                // and its sleep, and the wake-up would be lost.
                std::lock_guard lock(mutex);
                finished.notify_all();
            }
        }
    }
};

} // namespace

void runSharedBands(int count, const std::function<void(int band)>& work, QThreadPool& pool, int helpers,
                    BandHelpers how)
{
    if (count <= 0) {
        return;
    }
    if (count == 1 || helpers <= 0) {
        for (int band = 0; band < count; ++band) {
            work(band);
        }
        return;
    }
    auto bands = std::make_shared<Bands>(count, work);
    // The caller counts as one worker: 3 bands with 8 helpers start at most 2.
    for (int helper = 0; helper < helpers && helper + 1 < count; ++helper) {
        if (how == BandHelpers::queued) {
            pool.start([bands] { bands->drain(); });
        } else if (!pool.tryStart([bands] { bands->drain(); })) {
            break;
        }
    }
    bands->drain();
    std::unique_lock lock(bands->mutex);
    bands->finished.wait(lock, [&] { return bands->done.load() == bands->count; });
}

} // namespace vq::platform
