/*
 * Shows notifications through the desktop's notification server, with calls that do not wait for
 * the reply. m_ids maps the program's identifiers to the server's numbers: a successful reply to
 * post() fills it, later posts and withdraw() look numbers up, and the two signals go from number
 * back to identifier. A closed or withdrawn notification leaves the map.
 */
#include "platform/DBusNotifications.h"

#include "platform/FakeNotifications.h"
#include "platform/PlatformLog.h"
#include "platform/Services.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace vq::platform {

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");

QDBusMessage call(const QString& method)
{
    return QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
}

} // namespace

DBusNotifications::DBusNotifications(QDBusConnection bus) : m_bus(std::move(bus))
{
    m_bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                  SLOT(onActionInvoked(uint, QString)));
    m_bus.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this, SLOT(onClosed(uint, uint)));
}

void DBusNotifications::authorization(std::function<void(Authorization)> done)
{
    // Any valid reply shows that a server answers, which is all that is asked; the capabilities
    // themselves are not looked at. The watcher is a child of this object, so if this is destroyed
    // first, done is not called.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call(QStringLiteral("GetCapabilities"))), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [watcher, done = std::move(done)] {
        watcher->deleteLater();
        if (watcher->isError()) {
            qCInfo(lcPlatform) << "no notification server:" << watcher->error().message();
        }
        done(watcher->isError() ? Authorization::denied : Authorization::authorized);
    });
}

// No prompt is shown: the answer is whether a server replies, and the first argument is unused.
void DBusNotifications::requestAuthorization(bool, std::function<void(bool)> done)
{
    authorization([done = std::move(done)](Authorization a) { done(a == Authorization::authorized); });
}

void DBusNotifications::post(const NotificationRequest& request, std::function<void(bool)> done)
{
    QDBusMessage message = call(QStringLiteral("Notify"));
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("vorquell"));
    if (request.sound) {
        hints.insert(QStringLiteral("sound-name"), QStringLiteral("message-new-instant"));
    } else {
        hints.insert(QStringLiteral("suppress-sound"), true);
    }
    // The second argument is the number of the notification to replace, 0 for a new one, so
    // posting a known identifier again updates what is shown. Actions come as pairs of key and
    // label; default is the key for a click on the notification itself. -1 leaves the expiry to
    // the server.
    message << QStringLiteral("Vorquell") << m_ids.value(request.identifier, 0u) << QString() << request.title
            << request.body << QStringList{QStringLiteral("default"), request.title} << hints << -1;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(message), this);
    const QString identifier = request.identifier;
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, identifier, done = std::move(done)] {
        watcher->deleteLater();
        QDBusPendingReply<uint> reply = *watcher;
        if (reply.isError()) {
            qCWarning(lcPlatform) << "notification refused:" << reply.error().message();
            done(false);
            return;
        }
        m_ids.insert(identifier, reply.value());
        done(true);
    });
}

void DBusNotifications::withdraw(const QString& identifier)
{
    const auto it = m_ids.constFind(identifier);
    if (it == m_ids.constEnd()) {
        return;
    }
    QDBusMessage message = call(QStringLiteral("CloseNotification"));
    message << it.value();
    // Erased before the server reports the closing, so onClosed() then finds nothing to do. The
    // number goes into the message first, as erasing ends the iterator.
    m_ids.erase(it);
    m_bus.asyncCall(message);
}

void DBusNotifications::onActionInvoked(uint id, const QString& action)
{
    if (action != QLatin1String("default")) {
        return;
    }
    // The signal can also concern another program's notification; its number is normally not in
    // the map and gives an empty identifier.
    const QString identifier = m_ids.key(id);
    if (!identifier.isEmpty()) {
        Q_EMIT activated(identifier);
    }
}

void DBusNotifications::onClosed(uint id, uint)
{
    const QString identifier = m_ids.key(id);
    if (!identifier.isEmpty()) {
        m_ids.remove(identifier);
    }
}

template <>
std::shared_ptr<Notifications> makeDefaultService<Notifications>()
{
    if (useFakes()) {
        return std::make_shared<FakeNotifications>();
    }
    return std::make_shared<DBusNotifications>();
}

} // namespace vq::platform
