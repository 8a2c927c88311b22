/*
 * Turns D-Bus signals from logind and the screen saver, and changes in the kernel's mount table,
 * into the SessionEvents signals. The constructor sets up each source separately, so a bus that is
 * absent costs only the events it carries. D-Bus signals arrive in the private slots, while mount
 * changes go through mountsChanged(), which compares a fresh table with the one kept in
 * m_mountPoints.
 */
#include "platform/LogindSessionEvents.h"

#include "platform/Mounts.h"
#include "platform/PlatformLog.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QSocketNotifier>

#include <fcntl.h>
#include <utility>

#include <unistd.h>

namespace vq::platform {

namespace {

const QString kLogind = QStringLiteral("org.freedesktop.login1");
const QString kManagerPath = QStringLiteral("/org/freedesktop/login1");
const QString kManager = QStringLiteral("org.freedesktop.login1.Manager");

} // namespace

LogindSessionEvents::LogindSessionEvents()
{
    QDBusConnection system = QDBusConnection::systemBus();
    if (system.isConnected()) {
        system.connect(kLogind, kManagerPath, kManager, QStringLiteral("PrepareForSleep"), this,
                       SLOT(prepareForSleep(bool)));
        system.connect(kLogind, kManagerPath, kManager, QStringLiteral("PrepareForShutdown"), this,
                       SLOT(prepareForShutdown(bool)));
        // The session's own Lock signal: find this process's session first.
        QDBusMessage call =
            QDBusMessage::createMethodCall(kLogind, kManagerPath, kManager, QStringLiteral("GetSessionByPID"));
        // The method takes an unsigned 32-bit number; a plain pid_t would be marshalled as a
        // signed one and not match its signature.
        call << quint32(getpid());
        // Asked asynchronously, so construction does not wait for logind. The watcher is a child
        // of this object, and an answer that takes over 2000 ms counts as an error.
        auto* watcher = new QDBusPendingCallWatcher(system.asyncCall(call, 2000), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
            // Deleted later because the watcher is still emitting the signal being handled.
            finished->deleteLater();
            QDBusPendingReply<QDBusObjectPath> reply = *finished;
            if (reply.isError()) {
                qCInfo(lcPlatform) << "session events: no logind session:" << reply.error().message();
                return;
            }
            // Lock is sent from the session's own object, whose path is known only from this
            // reply.
            QDBusConnection::systemBus().connect(kLogind, reply.value().path(),
                                                 QStringLiteral("org.freedesktop.login1.Session"),
                                                 QStringLiteral("Lock"), this, SLOT(lockRequested()));
        });
    } else {
        qCInfo(lcPlatform) << "session events: no system bus; sleep and shutdown are not observed";
    }
    QDBusConnection session = QDBusConnection::sessionBus();
    if (session.isConnected()) {
        session.connect(QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("/org/freedesktop/ScreenSaver"),
                        QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("ActiveChanged"), this,
                        SLOT(screenSaverActiveChanged(bool)));
    } else {
        qCInfo(lcPlatform) << "session events: no session bus; the screen saver is not observed";
    }
    watchMounts();
}

LogindSessionEvents::~LogindSessionEvents()
{
    if (m_mountInfo >= 0) {
        ::close(m_mountInfo);
    }
}

namespace {

QStringList readMountPoints(int fd)
{
    QByteArray table;
    char buffer[8192];
    // The descriptor stays open between reads, so each read must rewind first; otherwise the
    // second would start at the end and find no mounts.
    if (::lseek(fd, 0, SEEK_SET) < 0) {
        return {};
    }
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) {
        table.append(buffer, n);
    }
    return parseMountInfo(table);
}

} // namespace

// The kernel marks the mount table as changed with POLLPRI on an open mountinfo file.
void LogindSessionEvents::watchMounts()
{
    m_mountInfo = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
    if (m_mountInfo < 0) {
        qCInfo(lcPlatform) << "session events: no mount table; unmounts are not observed";
        return;
    }
    // The starting table is read before any notification can arrive, so the first change has
    // something to be compared with.
    m_mountPoints = readMountPoints(m_mountInfo);
    auto* notifier = new QSocketNotifier(m_mountInfo, QSocketNotifier::Exception, this);
    connect(notifier, &QSocketNotifier::activated, this, &LogindSessionEvents::mountsChanged);
}

void LogindSessionEvents::mountsChanged()
{
    const QStringList now = readMountPoints(m_mountInfo);
    // The new table is stored before any signal goes out, so a handler that causes another check
    // compares against current mounts.
    const QStringList before = std::exchange(m_mountPoints, now);
    // Only losses are reported: going from / and /media/a to / and /media/b emits /media/a alone.
    for (const QString& path : before) {
        if (!now.contains(path)) {
            qCInfo(lcPlatform) << "volume unmounted:" << path;
            Q_EMIT volumeUnmounted(path);
        }
    }
}

void LogindSessionEvents::prepareForSleep(bool starting)
{
    if (starting) {
        Q_EMIT aboutToSleep();
    } else {
        Q_EMIT woke();
    }
}

// Only true is passed on; false emits nothing.
void LogindSessionEvents::prepareForShutdown(bool starting)
{
    if (starting) {
        Q_EMIT sessionEnding();
    }
}

void LogindSessionEvents::lockRequested()
{
    Q_EMIT screenLocked();
}

// Shares screenLocked() with lockRequested(), so one lock announced by both sources is emitted
// twice. The end of the screen saver emits nothing.
void LogindSessionEvents::screenSaverActiveChanged(bool active)
{
    if (active) {
        Q_EMIT screenLocked();
    }
}

template <>
std::shared_ptr<SessionEvents> makeDefaultService<SessionEvents>()
{
    if (useFakes()) {
        return std::make_shared<FakeSessionEvents>();
    }
    return std::make_shared<LogindSessionEvents>();
}

} // namespace vq::platform
