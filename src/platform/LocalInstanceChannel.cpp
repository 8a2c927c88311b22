/*
 * Lets one running instance per user and display own a local socket, and lets later starts send it
 * a request and wait for the answer. A start calls claim(), which either finds a listener or
 * becomes one; a start that finds one can use send(). On the owning side the event loop drives
 * accepting, reading one line per connection and handing it to onRequest, which gets a callback
 * for the answer. The socket path is fixed at construction, and an empty path makes both claim()
 * and send() fail.
 */
#include "platform/LocalInstanceChannel.h"

#include "platform/FakeInstanceChannel.h"
#include "platform/PlatformLog.h"
#include "platform/TemporaryFolder.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QLockFile>
#include <QPointer>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace vq::platform {

namespace {

constexpr int kConnectTimeoutMs = 2000;
// A request for files is answered once they are hung, which may take a large copy's time.
constexpr int kAnswerTimeoutMs = 120000;
constexpr int kIdleConnectionMs = 5000;
constexpr int kRetryAcceptMs = 1000;

// Asks the kernel for the user id of the connected process, so the answer does not depend on
// anything the caller sends. A failed query counts as another user.
bool peerIsThisUser(QLocalSocket* socket)
{
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) {
        return false;
    }
    return credentials.uid == getuid();
}

// Opens a descriptor that is held merely to be given up when the process runs out of them; see
// turnAwayOne().
int openSpare()
{
    return ::open("/dev/null", O_RDONLY | O_CLOEXEC);
}

} // namespace

// Builds a file name from the user id and the display. For user 1000, ":0" and ":0.1" both give
// "instance-1000-_0", and "unix:2" gives "instance-1000-_2".
QString LocalInstanceChannel::channelName(const QString& given)
{
    QString display = given.isEmpty() ? qEnvironmentVariable("DISPLAY") : given;
    // [host]:number[.screen]; every screen of a display is the same display.
    static const QRegularExpression form(
        QRegularExpression::anchoredPattern(QStringLiteral("(.*):([0-9]+)(\\.[0-9]+)?")));
    if (const QRegularExpressionMatch match = form.match(display); match.hasMatch()) {
        QString host = match.captured(1);
        if (host == u"unix" || host.endsWith(u"/unix")) {
            host.clear(); // "unix:2" is the local display ":2"
        }
        // Going through a number removes leading zeros, so ":00" and ":0" share a channel.
        display = host + u'_' + QString::number(match.captured(2).toUInt());
    }
    // Replacing slashes and other special characters keeps the result a single file name inside
    // the folder.
    display.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_]")), QStringLiteral("-"));
    return QStringLiteral("instance-%1-").arg(::getuid()) + (display.isEmpty() ? QStringLiteral("none") : display);
}

LocalInstanceChannel::LocalInstanceChannel(QString folder, QString display)
{
    if (folder.isEmpty()) {
        QString error;
        folder = privateTemporaryFolder(&error).value_or(QString());
        if (folder.isEmpty()) {
            qCWarning(lcPlatform) << "single instance: no private runtime folder:" << error;
            m_error = error;
        }
    }
    if (!folder.isEmpty()) {
        m_path = QDir(folder).filePath(channelName(display));
    }
}

LocalInstanceChannel::~LocalInstanceChannel()
{
    // The socket file is removed only by the instance that listens on it. A later start that found
    // another holder must leave that holder's file in place.
    if (m_listener >= 0) {
        ::close(m_listener);
        QFile::remove(m_path);
    }
    if (m_spare >= 0) {
        ::close(m_spare);
    }
}

InstanceChannel::Claim LocalInstanceChannel::claim()
{
    if (m_path.isEmpty()) {
        return Claim::failed;
    }
    // Two starts at the same moment: the lock makes "is anyone there, else listen" one step.
    QLockFile lock(m_path + QStringLiteral(".lock"));
    if (!lock.tryLock(kConnectTimeoutMs)) {
        qCWarning(lcPlatform) << "single instance: lock not taken" << lock.error();
    }
    {
        // A successful connection is the proof that an instance is running; the file alone is not,
        // since it survives a crash. The probe closes without sending a request.
        QLocalSocket probe;
        probe.connectToServer(m_path);
        if (probe.waitForConnected(kConnectTimeoutMs)) {
            probe.disconnectFromServer();
            return Claim::heldByOther;
        }
    }
    // Nobody answers: a socket file left by a crashed instance goes.
    QFile::remove(m_path);
    if (!listen()) {
        qCWarning(lcPlatform) << "single instance: cannot listen on" << m_path << m_error;
        return Claim::failed;
    }
    return Claim::claimed;
}

bool LocalInstanceChannel::listen()
{
    const QByteArray name = QFile::encodeName(m_path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The comparison keeps one byte for the terminating zero: with the 108-byte sun_path of Linux,
    // 107 bytes fit and 108 are refused.
    if (size_t(name.size()) >= sizeof address.sun_path) {
        m_error = QStringLiteral("the socket path %1 is too long").arg(m_path);
        return false;
    }
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // The mode is narrowed before listen(), and until then connections are refused, so nobody can
    // connect while the file still has the wider mode given by the umask.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::chmod(name.constData(), 0600) != 0
        || ::listen(fd, 64) != 0) {
        // The message is built before close(), which may change errno.
        m_error = QStringLiteral("%1: %2").arg(m_path, QString::fromLocal8Bit(std::strerror(errno)));
        ::close(fd);
        return false;
    }
    m_listener = fd;
    // Taken now, while descriptors are still available.
    m_spare = openSpare();
    m_notifier = new QSocketNotifier(qintptr(fd), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &LocalInstanceChannel::acceptPending);
    return true;
}

void LocalInstanceChannel::acceptPending()
{
    // Accepts until the queue is empty, as several callers may be waiting behind one notification.
    // The listener is non-blocking, so the last accept4 fails with EAGAIN instead of hanging the
    // event loop.
    for (;;) {
        const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR) {
                continue;
            }
            if (errno == EMFILE || errno == ENFILE) {
                qCWarning(lcPlatform) << "single instance: out of file descriptors; turned a caller away";
                turnAwayOne();
            } else if (errno != EAGAIN && errno != EWOULDBLOCK) {
                qCWarning(lcPlatform) << "single instance: accept failed:" << std::strerror(errno);
            }
            return;
        }
        auto* socket = new QLocalSocket(this);
        if (!socket->setSocketDescriptor(fd)) {
            qCWarning(lcPlatform) << "single instance: cannot take a connection:" << socket->errorString();
            ::close(fd);
            delete socket;
            continue;
        }
        // A second check besides the file mode, made before any byte of the request is read.
        if (!peerIsThisUser(socket)) {
            qCWarning(lcPlatform) << "single instance: refused a connection from another user";
            socket->abort();
            socket->deleteLater();
            continue;
        }
        serve(socket);
    }
}

// When descriptors run out, accept4 fails but the caller stays queued, so the notifier would fire
// again at once. Closing the spare frees one descriptor, with which the caller is accepted and
// dropped, and the spare is then opened again.
void LocalInstanceChannel::turnAwayOne()
{
    if (m_spare >= 0) {
        ::close(m_spare);
        const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) {
            ::close(fd);
        }
        m_spare = openSpare();
    }
    if (m_spare < 0) {
        // No descriptor to spare either: stop watching for a moment instead of spinning on a
        // connection that cannot be taken; it waits in the queue meanwhile.
        m_notifier->setEnabled(false);
        QTimer::singleShot(kRetryAcceptMs, this, [this] {
            if (m_spare < 0) {
                m_spare = openSpare();
            }
            // If there is still no spare, the next notification comes back here and starts another
            // pause.
            m_notifier->setEnabled(true);
        });
    }
}

void LocalInstanceChannel::serve(QLocalSocket* socket)
{
    // The timer is a child of the socket and goes with it. While it is active, the connection's
    // request has not been read yet, and the read handler uses it as that flag.
    auto* idle = new QTimer(socket);
    idle->setSingleShot(true);
    connect(idle, &QTimer::timeout, socket, [socket] {
        qCWarning(lcPlatform) << "single instance: a connection sent no request in time";
        socket->abort();
    });
    idle->start(kIdleConnectionMs);
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket, idle] {
        if (!idle->isActive()) {
            return; // one request a connection: it is being answered
        }
        // A request may arrive in pieces, so an incomplete line is left in the buffer until more
        // data comes. The size limit keeps a caller that never ends its line from filling memory.
        if (!socket->canReadLine()) {
            if (socket->bytesAvailable() > kMaxInstanceLine) {
                qCWarning(lcPlatform) << "single instance: request too long; ignored";
                socket->abort();
            }
            return;
        }
        // Stopped before the request is handled, so a long piece of work is not cut off by the
        // idle limit and later input is ignored.
        idle->stop();
        const QByteArray line = socket->readLine(kMaxInstanceLine + 1); // the size given counts a terminating zero
        QString why;
        const auto request = decodeInstanceRequest(line, &why);
        // The caller may have gone (or given up) by the time the work is done.
        const Reply reply = [guard = QPointer<QLocalSocket>(socket)](const InstanceAnswer& answer) {
            if (!guard || guard->state() != QLocalSocket::ConnectedState) {
                qCInfo(lcPlatform) << "single instance: the later start left before its answer";
                return;
            }
            guard->write(encodeInstanceAnswer(answer));
            guard->flush();
            // The socket closes after pending bytes are written, and its disconnected signal then
            // deletes it.
            guard->disconnectFromServer();
        };
        if (!request) {
            qCWarning(lcPlatform) << "single instance: ignored a request:" << why;
            reply({false, QStringLiteral("unknown request (%1)").arg(why)});
        } else if (!onRequest) {
            reply({false, QStringLiteral("not ready")});
        } else {
            // The callback holds a guarded pointer, so onRequest may keep a copy and answer after
            // this handler has returned.
            onRequest(*request, reply);
        }
    });
}

// Blocks the calling thread until an answer line arrives, the connection ends or a wait times out.
// No value is returned when there is no path or no instance can be reached.
std::optional<InstanceAnswer> LocalInstanceChannel::send(const InstanceRequest& request)
{
    if (m_path.isEmpty()) {
        return std::nullopt;
    }
    QLocalSocket socket;
    socket.connectToServer(m_path);
    if (!socket.waitForConnected(kConnectTimeoutMs)) {
        qCWarning(lcPlatform) << "single instance: cannot reach the running instance:" << socket.errorString();
        return std::nullopt;
    }
    socket.write(encodeInstanceRequest(request));
    socket.waitForBytesWritten(kConnectTimeoutMs);
    QByteArray received;
    // The answer can come in several reads, and the time limit applies to each wait, not to the
    // whole loop.
    while (!received.contains('\n') && socket.waitForReadyRead(kAnswerTimeoutMs)) {
        received += socket.readAll();
    }
    // Picks up bytes still buffered when the loop ended because the other side closed.
    received += socket.readAll();
    return decodeInstanceAnswer(received);
}

template <>
std::shared_ptr<InstanceChannel> makeDefaultService<InstanceChannel>()
{
    if (useFakes()) {
        return std::make_shared<FakeInstanceChannel>();
    }
    return std::make_shared<LocalInstanceChannel>();
}

} // namespace vq::platform
