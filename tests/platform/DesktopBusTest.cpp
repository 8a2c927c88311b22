// The notification and colour-scheme services against stand-ins on a private session bus.
#include "platform/DBusNotifications.h"
#include "platform/PortalDesktopAppearance.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QProcess>
#include <QVariantMap>

#include <gtest/gtest.h>

using namespace vq::platform;

namespace {

// Runs the event loop until the condition holds or 30 seconds have passed, then looks once more,
// so a condition met in the last round still counts. The servers and their clients live on this
// one thread, so a plain sleep would keep both sides from answering.
template <class Condition>
bool waitFor(Condition condition)
{
    QDeadlineTimer guard(30000);
    while (!condition() && !guard.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return condition();
}

// A dbus-daemon of our own; its address is the line it prints once it listens.
class PrivateBus {
public:
    PrivateBus()
    {
        // The address goes to descriptor 1, the standard output read below. Without forking, the
        // daemon stays the direct child, so terminating the process really ends it. If it cannot
        // start, the address stays empty and ok() is false.
        m_daemon.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--nopidfile", "--print-address=1"});
        if (m_daemon.waitForReadyRead(30000)) {
            m_address = QString::fromUtf8(m_daemon.readLine().trimmed());
        }
    }
    ~PrivateBus()
    {
        // Qt keeps named connections in a registry after the handles are gone. Dropping them here
        // frees the names, which lets both tests use "client", each on its own bus.
        for (const QString& name : m_names) {
            QDBusConnection::disconnectFromBus(name);
        }
        m_daemon.terminate();
        m_daemon.waitForFinished(10000);
    }
    bool ok() const { return !m_address.isEmpty(); }
    QDBusConnection connect(const QString& name)
    {
        m_names.append(name);
        // Qt hands back the existing connection when a name is already in use, so a server and its
        // client need different names to be separate peers on the bus.
        return QDBusConnection::connectToBus(m_address, name);
    }

private:
    QProcess m_daemon;
    QString m_address;
    QStringList m_names;
};

// Plays the notification service: its slots become the D-Bus methods and its signals the D-Bus
// signals of the interface named below. It records each call for the test to inspect.
class NotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Shown {
        uint id;
        QString summary, body;
        QStringList actions;
    };
    QList<Shown> shown;
    QList<uint> closed;
    // Must not start at 0, because a zero in Notify's second argument means that nothing is
    // replaced.
    uint nextId = 7;

public Q_SLOTS:
    QStringList GetCapabilities() { return {"actions", "body"}; }
    // The parameter types form the D-Bus signature by which a call is matched, so the unused ones
    // have to stay.
    uint Notify(const QString&, uint replaces, const QString&, const QString& summary, const QString& body,
                const QStringList& actions, const QVariantMap&, int)
    {
        // A replacement keeps its number but is still appended to the list, so two posts of one
        // notification give two entries with the same id.
        const uint id = replaces ? replaces : nextId++;
        shown.append({id, summary, body, actions});
        return id;
    }
    void CloseNotification(uint id) { closed.append(id); }

Q_SIGNALS:
    void ActionInvoked(uint id, const QString& action);
    void NotificationClosed(uint id, uint reason);
};

class PortalSettings : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    // Unsigned, as the type travels with the value in the variant. The test expects 1 to read as
    // dark, which differs from the light answer given without a portal, so the first reading
    // counts as a change.
    uint scheme = 1;

public Q_SLOTS:
    QDBusVariant Read(const QString& group, const QString& key)
    {
        if (group == "org.freedesktop.appearance" && key == "color-scheme") {
            // The portal wraps the value in a second variant.
            return QDBusVariant(QVariant::fromValue(QDBusVariant(scheme)));
        }
        // An unknown key is answered with a string instead of an error, so a client asking for
        // another setting gets a type it cannot use and must keep its default.
        return QDBusVariant(QVariant(QString()));
    }

Q_SIGNALS:
    void SettingChanged(const QString& group, const QString& key, const QDBusVariant& value);
};

} // namespace

TEST(DesktopBus, NotificationsPostReplaceWithdrawAndReportClicks)
{
    PrivateBus bus;
    ASSERT_TRUE(bus.ok());
    QDBusConnection serverBus = bus.connect("notification-server");
    NotificationServer server;
    // The object is registered before the service name, so a client that finds the name also finds
    // the object behind it.
    ASSERT_TRUE(serverBus.registerObject("/org/freedesktop/Notifications", &server,
                                         QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
    ASSERT_TRUE(serverBus.registerService("org.freedesktop.Notifications"));

    DBusNotifications notifications(bus.connect("client"));
    std::optional<Notifications::Authorization> status;
    notifications.authorization([&](Notifications::Authorization a) { status = a; });
    ASSERT_TRUE(waitFor([&] { return status.has_value(); }));
    EXPECT_EQ(*status, Notifications::Authorization::authorized);

    int accepted = 0;
    // Only acceptances are counted: a refusal adds 0, and the wait below would run out.
    notifications.post({"update", "Vorquell 有新版", "Vorquell v2 已发布。", true}, [&](bool ok) { accepted += ok; });
    ASSERT_TRUE(waitFor([&] { return accepted == 1; }));
    ASSERT_EQ(server.shown.size(), 1);
    EXPECT_EQ(server.shown[0].summary, "Vorquell 有新版");
    EXPECT_TRUE(server.shown[0].actions.contains("default"));
    // Posting the same identifier again replaces the shown notification.
    notifications.post({"update", "Vorquell 有新版", "Vorquell v3 已发布。", true}, [&](bool ok) { accepted += ok; });
    ASSERT_TRUE(waitFor([&] { return accepted == 2; }));
    EXPECT_EQ(server.shown[1].id, server.shown[0].id);

    QStringList clicked;
    QObject::connect(&notifications, &Notifications::activated, [&](const QString& id) { clicked.append(id); });
    // Signals from one sender arrive in order, so once the second has been reported the first has
    // been dealt with too. The exact list then shows that the foreign id was ignored.
    Q_EMIT server.ActionInvoked(99, "default"); // someone else's notification
    Q_EMIT server.ActionInvoked(server.shown[0].id, "default");
    ASSERT_TRUE(waitFor([&] { return !clicked.isEmpty(); }));
    EXPECT_EQ(clicked, QStringList{"update"});

    notifications.withdraw("update");
    ASSERT_TRUE(waitFor([&] { return !server.closed.isEmpty(); }));
    // The server is given the number it assigned, not the "update" identifier used by the client.
    EXPECT_EQ(server.closed, QList<uint>{server.shown[0].id});

    // No server on the bus: denied, and a post is refused rather than lost silently.
    serverBus.unregisterService("org.freedesktop.Notifications");
    // Left empty until the callback runs, so a missing answer can be told from a post that was
    // accepted.
    std::optional<bool> refused;
    notifications.post({"update", "t", "b", false}, [&](bool ok) { refused = !ok; });
    ASSERT_TRUE(waitFor([&] { return refused.has_value(); }));
    EXPECT_TRUE(*refused);
}

TEST(DesktopBus, ColourSchemeFromTheSettingsPortal)
{
    PrivateBus bus;
    ASSERT_TRUE(bus.ok());
    QDBusConnection serverBus = bus.connect("portal");
    PortalSettings portal;
    ASSERT_TRUE(serverBus.registerObject("/org/freedesktop/portal/desktop", &portal,
                                         QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
    ASSERT_TRUE(serverBus.registerService("org.freedesktop.portal.Desktop"));

    PortalDesktopAppearance appearance(bus.connect("client"));
    int changes = 0;
    QObject::connect(&appearance, &DesktopAppearance::changed, [&] { ++changes; });
    // The first reading arrives through the event loop, after the slot has been connected, and is
    // what raises the count to 1.
    ASSERT_TRUE(waitFor([&] { return changes == 1; }));
    EXPECT_TRUE(appearance.prefersDark());

    // The signal carries the value in a single variant, while Read wraps it twice, so the client
    // has to unwrap both forms.
    Q_EMIT portal.SettingChanged("org.freedesktop.appearance", "color-scheme", QDBusVariant(2u));
    ASSERT_TRUE(waitFor([&] { return changes == 2; }));
    EXPECT_FALSE(appearance.prefersDark());
    // Sent ahead of the scheme to show that it does not count: otherwise the count would reach 3
    // with the scheme still light, or go past it.
    Q_EMIT portal.SettingChanged("org.freedesktop.appearance", "accent-color", QDBusVariant(1u));
    Q_EMIT portal.SettingChanged("org.freedesktop.appearance", "color-scheme", QDBusVariant(1u));
    ASSERT_TRUE(waitFor([&] { return changes == 3; }));
    EXPECT_TRUE(appearance.prefersDark());
    EXPECT_FALSE(appearance.prefersReducedMotion()) << "a portal that does not know the key allows motion";

    // Reduced motion is its own key: the colour scheme stays as it was.
    Q_EMIT portal.SettingChanged("org.freedesktop.appearance", "reduced-motion", QDBusVariant(1u));
    ASSERT_TRUE(waitFor([&] { return changes == 4; }));
    EXPECT_TRUE(appearance.prefersReducedMotion());
    EXPECT_TRUE(appearance.prefersDark());
    Q_EMIT portal.SettingChanged("org.freedesktop.appearance", "reduced-motion", QDBusVariant(0u));
    ASSERT_TRUE(waitFor([&] { return changes == 5; }));
    EXPECT_FALSE(appearance.prefersReducedMotion());

    // No portal at all: light, and no complaint beyond a log line.
    serverBus.unregisterService("org.freedesktop.portal.Desktop");
    // A new name is needed because the first client still holds "client". The answer is asked for
    // right after construction, without waiting for a change.
    PortalDesktopAppearance none(bus.connect("client-3"));
    EXPECT_FALSE(none.prefersDark());
}

#include "DesktopBusTest.moc"
