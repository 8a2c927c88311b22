#include "foundation/png/ParallelFor.h"

#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace vq::foundation::png {

namespace {

// Shared with the pool helpers, which may start only after the caller has returned: such a late
// helper finds no task left and never touches the caller's task.
struct Work {
    explicit Work(int n, std::function<void(int)> t) : count(n), task(std::move(t)) {}

    const int count;
    const std::function<void(int)> task;
    std::atomic<int> next{0};
    std::atomic<int> done{0};
    std::mutex mutex;
    std::condition_variable finished;

    void drain()
    {
        for (int i = next.fetch_add(1); i < count; i = next.fetch_add(1)) {
            task(i);
            if (done.fetch_add(1) + 1 == count) {
                std::lock_guard lock(mutex);
                finished.notify_all();
            }
        }
    }
};

} // namespace

void parallelFor(int count, const std::function<void(int)>& task, QThreadPool* pool)
{
    if (count <= 0) {
        return;
    }
    if (count == 1) {
        task(0);
        return;
    }
    auto work = std::make_shared<Work>(count, task);
    QThreadPool* helpersPool = pool ? pool : QThreadPool::globalInstance();
    const int helpers = std::min(count, QThread::idealThreadCount()) - 1;
    for (int h = 0; h < helpers; ++h) {
        helpersPool->start([work] { work->drain(); });
    }
    work->drain();
    std::unique_lock lock(work->mutex);
    work->finished.wait(lock, [&] { return work->done.load() == count; });
}

} // namespace vq::foundation::png
