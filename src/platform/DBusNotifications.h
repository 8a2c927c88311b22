#pragma once

#include "platform/Notifications.h"

#include <QDBusConnection>
#include <QHash>

namespace vq::platform {

// org.freedesktop.Notifications on the given bus. The desktop has no permission step: a
// reachable notification server counts as authorised, none as denied.
class DBusNotifications final : public Notifications {
    Q_OBJECT
public:
    explicit DBusNotifications(QDBusConnection bus = QDBusConnection::sessionBus());

    void authorization(std::function<void(Authorization)> done) override;
    void requestAuthorization(bool sound, std::function<void(bool)> done) override;
    void post(const NotificationRequest& request, std::function<void(bool)> done) override;
    void withdraw(const QString& identifier) override;

private Q_SLOTS:
    void onActionInvoked(uint id, const QString& action);
    void onClosed(uint id, uint reason);

private:
    QDBusConnection m_bus;
    QHash<QString, uint> m_ids; // identifier -> server id of the shown notification
};

} // namespace vq::platform
