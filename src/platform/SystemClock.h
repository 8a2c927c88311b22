#pragma once

#include "platform/Clock.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>

class QTimer;

namespace vq::platform {

// The real clock: QElapsedTimer for uptime, Qt timers on the main thread for scheduled work.
class SystemClock final : public QObject, public Clock {
public:
    SystemClock();
    ~SystemClock() override;

    double uptime() const override;
    double wallTime() const override;
    TaskId after(double delay, std::function<void()> work) override;
    TaskId every(double interval, std::function<void()> work) override;
    void cancel(TaskId id) override;

private:
    TaskId start(double seconds, bool repeating, std::function<void()> work);

    QElapsedTimer m_elapsed;
    QHash<TaskId, QTimer*> m_timers;
    TaskId m_nextId = 1;
};

} // namespace vq::platform
