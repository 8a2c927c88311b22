#pragma once

#include <QObject>

#include <memory>

class QSocketNotifier;

namespace vq::app {

// Turns SIGTERM, SIGINT and SIGHUP into a signal on the main thread, so a terminated program
// goes through its ordinary quit path (pending writes flushed) instead of dying mid-write.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

Q_SIGNALS:
    void received(int signal);

private:
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace vq::app
