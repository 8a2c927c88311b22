/*
 * Creates watches whose completion the test triggers, or that complete from the event loop when
 * automatic finishing is on. A watch records its wait with the owner, which tracks it through a
 * guarded pointer because the caller owns the watch and may destroy it first.
 */
#include "platform/FakeWindowWithdrawal.h"

#include <QTimer>

namespace vq::platform {

// Refers back to its owner, which must therefore still exist whenever a wait is started.
class FakeWindowWithdrawal::FakeWatch final : public QObject, public WindowWithdrawal::Watch {
public:
    explicit FakeWatch(FakeWindowWithdrawal& owner) : m_owner(owner) {}
    void whenWithdrawn(const QList<quint64>& hidden, WithdrawalBounds bounds,
                       std::function<void(WithdrawalOutcome)> done) override
    {
        m_done = std::move(done);
        m_owner.m_hidden.append(hidden);
        m_owner.m_bounds.append(bounds);
        m_owner.m_pending.append(this);
        if (m_owner.m_autoFinish) {
            // Queued so that done does not run inside whenWithdrawn(). With this as the context,
            // destroying the watch cancels the call.
            QTimer::singleShot(0, this, [this] { run({}); });
        }
    }
    void run(const WithdrawalOutcome& outcome)
    {
        // Emptying m_done first makes each callback run at most once, and lets it start another
        // wait or destroy the watch.
        if (auto done = std::exchange(m_done, nullptr)) {
            done(outcome);
        }
    }
    bool pending() const { return m_done != nullptr; }

private:
    FakeWindowWithdrawal& m_owner;
    std::function<void(WithdrawalOutcome)> m_done;
};

std::unique_ptr<WindowWithdrawal::Watch> FakeWindowWithdrawal::watch(const QList<quint64>& windows)
{
    m_watched.append(windows);
    if (windows.isEmpty()) {
        return nullptr;
    }
    return std::make_unique<FakeWatch>(*this);
}

int FakeWindowWithdrawal::pendingCount() const
{
    int count = 0;
    for (const QPointer<QObject>& watch : m_pending) {
        if (watch && static_cast<FakeWatch*>(watch.data())->pending()) {
            ++count;
        }
    }
    return count;
}

void FakeWindowWithdrawal::finish(WithdrawalOutcome outcome)
{
    // The list is emptied before any callback runs, so waits begun by a callback are kept for the
    // next finish().
    const QList<QPointer<QObject>> pending = std::exchange(m_pending, {});
    for (const QPointer<QObject>& watch : pending) {
        if (watch) {
            static_cast<FakeWatch*>(watch.data())->run(outcome);
        }
    }
}

} // namespace vq::platform
