#pragma once

#include "platform/AccessibleElements.h"

#include <QDBusConnection>
#include <QHash>
#include <QMutex>
#include <QObject>

#include <atomic>

namespace vq::platform {

// The accessibility bus of the desktop (AT-SPI over D-Bus). Its address is asked of the session
// bus once, without waiting; where no bus answers the lookups give nothing, said once in the log.
// An application is found by the process id of its connection to the bus, remembered. The
// connection is made on the main thread; the lookups may come from any thread once it is.
class AtspiAccessibleElements final : public QObject, public AccessibleElements {
    Q_OBJECT
public:
    AtspiAccessibleElements();
    ~AtspiAccessibleElements() override;

    bool available() override;
    std::optional<AccessibleElement> elementAt(qint64 pid, QPoint pixel, double timeout) override;
    std::optional<QRect> extents(const AccessibleElement& element, double timeout) override;
    std::optional<AccessibleRole> role(const AccessibleElement& element, double timeout) override;
    std::optional<AccessibleElement> parent(const AccessibleElement& element, double timeout) override;

private:
    enum class State { idle, asking, connected, absent };
    void connectToBus();
    void giveUp(const QString& why);
    // The connection, once made; on any thread.
    std::optional<QDBusConnection> bus() const;
    std::optional<AccessibleElement> application(qint64 pid, double timeout);
    std::optional<AccessibleElement> childAt(const AccessibleElement& element, QPoint pixel, double timeout);

    std::atomic<State> m_state = State::idle;
    QString m_connectionName;
    // Written once, on the main thread, before m_state says connected.
    std::optional<QDBusConnection> m_bus;
    mutable QMutex m_applicationsLock;
    QHash<qint64, AccessibleElement> m_applications;
};

} // namespace vq::platform
