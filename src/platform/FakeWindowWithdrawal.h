#pragma once

#include "platform/WindowWithdrawal.h"

#include <QObject>
#include <QPointer>

namespace vq::platform {

// Waits only for what the test says: every watch of a non-empty list is pending until finish()
// (or at once, queued, when autoFinish is on, as the headless program runs).
class FakeWindowWithdrawal final : public QObject, public WindowWithdrawal {
    Q_OBJECT
public:
    explicit FakeWindowWithdrawal(bool autoFinish = false) : m_autoFinish(autoFinish) {}

    std::unique_ptr<Watch> watch(const QList<quint64>& windows) override;

    // The windows of every watch asked for, in order.
    const QList<QList<quint64>>& watched() const { return m_watched; }
    // The windows each wait was for, and the bounds they were given.
    const QList<QList<quint64>>& hidden() const { return m_hidden; }
    const QList<WithdrawalBounds>& bounds() const { return m_bounds; }
    int pendingCount() const;
    // Runs every pending wait's done with the outcome.
    void finish(WithdrawalOutcome outcome = {});

private:
    class FakeWatch;
    bool m_autoFinish;
    QList<QList<quint64>> m_watched;
    QList<QList<quint64>> m_hidden;
    QList<WithdrawalBounds> m_bounds;
    QList<QPointer<QObject>> m_pending;
};

} // namespace vq::platform
