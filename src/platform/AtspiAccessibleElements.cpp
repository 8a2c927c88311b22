/*
 * Asks the desktop's accessibility bus over D-Bus which element of an application lies at a pixel,
 * and what an element's rectangle, role and parent are. The first available() starts an
 * asynchronous connection that ends as connected or absent; until it is connected, bus() is empty
 * and new questions give nothing. elementAt() goes from the process id to the application object,
 * then to the window holding the pixel, then down through its children. The lookups are blocking
 * calls that share the one connection and a lock-guarded map from process id to application
 * object.
 */
#include "platform/AtspiAccessibleElements.h"

#include "platform/FakeAccessibleElements.h"
#include "platform/PlatformLog.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QElapsedTimer>

#include <cmath>

namespace vq::platform {

namespace {

const QString kAtspiAccessible = QStringLiteral("org.a11y.atspi.Accessible");
const QString kAtspiComponent = QStringLiteral("org.a11y.atspi.Component");
const QString kAtspiNullPath = QStringLiteral("/org/a11y/atspi/null");
// Unsigned on purpose: D-Bus arguments carry their type, and this value is streamed into the
// messages as it stands.
constexpr uint kScreenCoordinates = 0;
// The bus may take longer to answer its first question than an element later.
constexpr int kAddressTimeoutMs = 2000;

// Rounds to whole milliseconds but never below 1: 0.25 becomes 250, while 0.0004 rounds to 0 and
// is raised to 1. A negative result must not get through, since QtDBus takes -1 as its own, much
// longer default timeout.
int milliseconds(double seconds)
{
    return std::max(1, int(std::lround(seconds * 1000)));
}

// A reference (bus name, object path) inside a reply; nothing for the null object.
std::optional<AccessibleElement> elementIn(const QVariant& value)
{
    if (!value.canConvert<QDBusArgument>()) {
        return std::nullopt;
    }
    const QDBusArgument argument = value.value<QDBusArgument>();
    // The signature is checked before anything is extracted, so a reply of another shape gives
    // nothing instead of being read as a string and a path.
    if (argument.currentSignature() != QLatin1String("(so)")) {
        return std::nullopt;
    }
    QString service;
    QDBusObjectPath path;
    argument.beginStructure();
    argument >> service >> path;
    argument.endStructure();
    // AT-SPI answers "no such object" with a well-formed reference to the null path, so a
    // successful reply can still mean nothing.
    if (service.isEmpty() || path.path().isEmpty() || path.path() == kAtspiNullPath) {
        return std::nullopt;
    }
    return AccessibleElement{service, path.path()};
}

// The references (bus name, object path) of a reply's list, in order.
QList<AccessibleElement> elementsIn(const QVariant& value)
{
    const QDBusArgument list = value.value<QDBusArgument>();
    QList<AccessibleElement> elements;
    list.beginArray();
    while (!list.atEnd()) {
        QString service;
        QDBusObjectPath path;
        list.beginStructure();
        list >> service >> path;
        list.endStructure();
        elements.append({service, path.path()});
    }
    list.endArray();
    return elements;
}

// Matches the role's name exactly, case included; an empty or unlisted name counts as other.
AccessibleRole roleNamed(const QString& name)
{
    // The roles that stand for a whole window of the application, or for the application.
    static const QStringList windows{QStringLiteral("frame"), QStringLiteral("window"), QStringLiteral("dialog"),
                                     QStringLiteral("alert"), QStringLiteral("file chooser")};
    if (name == QLatin1String("application")) {
        return AccessibleRole::application;
    }
    return windows.contains(name) ? AccessibleRole::window : AccessibleRole::other;
}

} // namespace

template <>
std::shared_ptr<AccessibleElements> makeDefaultService<AccessibleElements>()
{
    // The fake starts out unavailable, so code running with fakes takes the path without an
    // accessibility bus until something switches it on.
    if (useFakes()) {
        auto fake = std::make_shared<FakeAccessibleElements>();
        fake->setAvailable(false);
        return fake;
    }
    return std::make_shared<AtspiAccessibleElements>();
}

// QtDBus keeps connections by name for the whole process; the object's address in the name keeps
// two live instances from sharing, and later closing, the same one.
AtspiAccessibleElements::AtspiAccessibleElements()
    : m_connectionName(QStringLiteral("vorquell-accessibility-%1").arg(quintptr(this), 0, 16))
{
}

AtspiAccessibleElements::~AtspiAccessibleElements()
{
    if (m_bus) {
        QDBusConnection::disconnectFromBus(m_connectionName);
    }
}

// The state is tested before m_bus is read, and connectToBus() fills m_bus before it sets the
// state to connected. Keep that order: connected has to imply that there is a connection to hand
// out.
std::optional<QDBusConnection> AtspiAccessibleElements::bus() const
{
    if (m_state != State::connected) {
        return std::nullopt;
    }
    return m_bus;
}

// Only the idle state starts a connection, so repeated calls while it is asking, or after it gave
// up, start nothing new. The call that starts it returns false, because the answer arrives later
// through the event loop.
bool AtspiAccessibleElements::available()
{
    if (m_state == State::idle) {
        connectToBus();
    }
    return m_state == State::connected;
}

// Absent is final for this object: nothing here leads from it back to idle, so the bus is not
// asked for again.
void AtspiAccessibleElements::giveUp(const QString& why)
{
    m_state = State::absent;
    qCInfo(lcPlatform).noquote() << "no accessibility bus (" + why
            + "): boxes inside windows come from their pixels alone";
}

// The accessibility bus is separate from the session bus, which is only asked for its address. The
// question is asynchronous so that available() does not hold up the main thread.
void AtspiAccessibleElements::connectToBus()
{
    m_state = State::asking;
    QDBusConnection session = QDBusConnection::sessionBus();
    if (!session.isConnected()) {
        giveUp(QStringLiteral("no session bus"));
        return;
    }
    QDBusMessage ask = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                                      QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
    // Both the watcher and the callback belong to this object, so an answer that comes after its
    // destruction runs nothing.
    auto* watcher = new QDBusPendingCallWatcher(session.asyncCall(ask, kAddressTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
        watcher->deleteLater();
        const QDBusPendingReply<QString> reply = *watcher;
        if (reply.isError() || reply.value().isEmpty()) {
            giveUp(reply.isError() ? reply.error().message() : QStringLiteral("no address"));
            return;
        }
        QDBusConnection bus = QDBusConnection::connectToBus(reply.value(), m_connectionName);
        if (!bus.isConnected()) {
            giveUp(bus.lastError().message());
            return;
        }
        m_bus = bus;
        m_state = State::connected;
        qCInfo(lcPlatform) << "accessibility bus connected";
    });
}

// Finds the application object by asking the bus for the process behind each registered name until
// one matches pid. That can cost one call per application, so a match is remembered; a miss is
// not, and a program that registers later can still be found.
std::optional<AccessibleElement> AtspiAccessibleElements::application(qint64 pid, double timeout)
{
    {
        // The lock covers only the map, not the blocking calls below, so a slow application does
        // not hold up other workers. Two workers may then search for the same pid at once; the
        // later insert just replaces the earlier.
        const QMutexLocker locked(&m_applicationsLock);
        if (const auto known = m_applications.constFind(pid); known != m_applications.cend()) {
            return *known;
        }
    }
    const std::optional<QDBusConnection> bus = this->bus();
    if (!bus) {
        return std::nullopt;
    }
    QDBusMessage ask = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.atspi.Registry"),
                                                      QStringLiteral("/org/a11y/atspi/accessible/root"),
                                                      kAtspiAccessible, QStringLiteral("GetChildren"));
    // The registry lists every application: a little more time than one element gets.
    const QDBusMessage reply = bus->call(ask, QDBus::Block, milliseconds(timeout) * 4);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return std::nullopt;
    }
    const QList<AccessibleElement> applications = elementsIn(reply.arguments().constFirst());
    for (const AccessibleElement& app : std::as_const(applications)) {
        QDBusMessage owner = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetConnectionUnixProcessID"));
        owner << app.service;
        const QDBusMessage answer = bus->call(owner, QDBus::Block, milliseconds(timeout));
        if (answer.type() == QDBusMessage::ReplyMessage && !answer.arguments().isEmpty()
            && answer.arguments().constFirst().toLongLong() == pid) {
            const QMutexLocker locked(&m_applicationsLock);
            m_applications.insert(pid, app);
            return app;
        }
    }
    return std::nullopt;
}

// One step down the tree: nothing when the call fails or the element has no child at the pixel.
std::optional<AccessibleElement> AtspiAccessibleElements::childAt(const AccessibleElement& element, QPoint pixel,
                                                                  double timeout)
{
    QDBusMessage ask = QDBusMessage::createMethodCall(element.service, element.path, kAtspiComponent,
                                                      QStringLiteral("GetAccessibleAtPoint"));
    ask << pixel.x() << pixel.y() << kScreenCoordinates;
    const std::optional<QDBusConnection> bus = this->bus();
    if (!bus) {
        return std::nullopt;
    }
    const QDBusMessage reply = bus->call(ask, QDBus::Block, milliseconds(timeout));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return std::nullopt;
    }
    return elementIn(reply.arguments().constFirst());
}

std::optional<AccessibleElement> AtspiAccessibleElements::elementAt(qint64 pid, QPoint pixel, double timeout)
{
    const std::optional<QDBusConnection> bus = this->bus();
    if (!bus) {
        return std::nullopt;
    }
    const std::optional<AccessibleElement> app = application(pid, timeout);
    if (!app) {
        return std::nullopt;
    }
    // The application object has no place on screen: its windows do. The one holding the pixel
    // is asked for its child there, and so on down (some toolkits answer one level at a time).
    QDBusMessage children =
        QDBusMessage::createMethodCall(app->service, app->path, kAtspiAccessible, QStringLiteral("GetChildren"));
    const QDBusMessage reply = bus->call(children, QDBus::Block, milliseconds(timeout));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        // The remembered object failed to answer, so it is dropped; otherwise a stale entry would
        // make every later lookup for this pid fail too.
        const QMutexLocker locked(&m_applicationsLock);
        m_applications.remove(pid); // it may have left the bus; found again next time
        return std::nullopt;
    }
    // An application that answers slowly gets the time of a few messages in all, not of each.
    QElapsedTimer spent;
    spent.start();
    // With a timeout of 0.25 s the budget is 1000 ms, counted from after the window list has
    // arrived. It is checked between calls, so a call already under way can still run past it by
    // its own timeout.
    const qint64 budget = qint64(milliseconds(timeout)) * 4;
    const QList<AccessibleElement> windows = elementsIn(reply.arguments().constFirst());
    for (const AccessibleElement& window : std::as_const(windows)) {
        if (spent.elapsed() > budget) {
            return std::nullopt;
        }
        const std::optional<QRect> frame = extents(window, timeout);
        // A window at x 100 and 800 wide holds the pixels 100 to 899. A window that gives no
        // rectangle is passed over, and the first one in the application's order that holds the
        // pixel decides the result.
        if (!frame || !frame->contains(pixel)) {
            continue;
        }
        AccessibleElement inner = window;
        // An element may name itself as the child at the point, which ends the descent; the limit
        // of 32 levels ends it for longer loops, such as two elements naming each other. When the
        // descent stops early, the deepest element reached is still returned, at worst the window
        // itself.
        for (int depth = 0; depth < 32 && spent.elapsed() <= budget; ++depth) {
            const std::optional<AccessibleElement> child = childAt(inner, pixel, timeout);
            if (!child || *child == inner) {
                break;
            }
            inner = *child;
        }
        return inner;
    }
    return std::nullopt;
}

std::optional<QRect> AtspiAccessibleElements::extents(const AccessibleElement& element, double timeout)
{
    const std::optional<QDBusConnection> bus = this->bus();
    if (!bus) {
        return std::nullopt;
    }
    QDBusMessage ask =
        QDBusMessage::createMethodCall(element.service, element.path, kAtspiComponent, QStringLiteral("GetExtents"));
    ask << kScreenCoordinates;
    const QDBusMessage reply = bus->call(ask, QDBus::Block, milliseconds(timeout));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return std::nullopt;
    }
    const QVariant value = reply.arguments().constFirst();
    if (!value.canConvert<QDBusArgument>()) {
        return std::nullopt;
    }
    const QDBusArgument box = value.value<QDBusArgument>();
    if (box.currentSignature() != QLatin1String("(iiii)")) {
        return std::nullopt;
    }
    int x = 0, y = 0, width = 0, height = 0;
    box.beginStructure();
    box >> x >> y >> width >> height;
    box.endStructure();
    // A negative size is no usable rectangle. A zero size passes, but such a rectangle contains no
    // pixel, so elementAt() skips a window that reports it.
    if (width < 0 || height < 0) {
        return std::nullopt;
    }
    return QRect(x, y, width, height);
}

// Reads the role as a name rather than a number and lets roleNamed() sort it; only a failed or
// empty reply gives nothing.
std::optional<AccessibleRole> AtspiAccessibleElements::role(const AccessibleElement& element, double timeout)
{
    const std::optional<QDBusConnection> bus = this->bus();
    if (!bus) {
        return std::nullopt;
    }
    QDBusMessage ask =
        QDBusMessage::createMethodCall(element.service, element.path, kAtspiAccessible, QStringLiteral("GetRoleName"));
    const QDBusMessage reply = bus->call(ask, QDBus::Block, milliseconds(timeout));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return std::nullopt;
    }
    return roleNamed(reply.arguments().constFirst().toString());
}

std::optional<AccessibleElement> AtspiAccessibleElements::parent(const AccessibleElement& element, double timeout)
{
    const std::optional<QDBusConnection> bus = this->bus();
    if (!bus) {
        return std::nullopt;
    }
    // The parent is a property, not a method, so it is read through the standard D-Bus properties
    // interface.
    QDBusMessage ask = QDBusMessage::createMethodCall(
        element.service, element.path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    ask << kAtspiAccessible << QStringLiteral("Parent");
    const QDBusMessage reply = bus->call(ask, QDBus::Block, milliseconds(timeout));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return std::nullopt;
    }
    // A property arrives wrapped in a D-Bus variant, which has to be opened before elementIn() can
    // see the reference. At the top of the tree a null reference becomes nothing there, which ends
    // a caller's walk upwards.
    return elementIn(reply.arguments().constFirst().value<QDBusVariant>().variant());
}

} // namespace vq::platform
