#pragma once

#include <QFuture>

namespace vq::shelf {

// The future of work on the pool that must end before its owner does: the work writes into a
// folder that its owner's store holds, and a store opened after it (a restart, a new shelf)
// sweeps that folder's temporary files. Waited for when replaced or dropped; release() lets go
// of finished work and whatever results it still holds.
class WaitedWork {
public:
    WaitedWork() = default;
    WaitedWork(const WaitedWork&) = delete;
    WaitedWork& operator=(const WaitedWork&) = delete;
    ~WaitedWork() { m_future.waitForFinished(); }

    void hold(QFuture<void> future)
    {
        m_future.waitForFinished();
        m_future = std::move(future);
    }
    void release() { m_future = QFuture<void>(); }

private:
    QFuture<void> m_future;
};

} // namespace vq::shelf
