#include "platform/LocalInstanceChannel.h"

#include "platform/FakeInstanceChannel.h"
#include "platform/PlatformLog.h"
#include "platform/TemporaryFolder.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>

#include <sys/socket.h>
#include <unistd.h>

namespace vq::platform {

namespace {

constexpr int kConnectTimeoutMs = 2000;
constexpr int kAnswerTimeoutMs = 10000;
constexpr int kIdleConnectionMs = 5000;
constexpr qsizetype kMaxLine = 64 * 1024;

QString channelName(QString display)
{
    if (display.isEmpty()) {
        display = qEnvironmentVariable("DISPLAY");
    }
    display.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")), QStringLiteral("_"));
    return QStringLiteral("instance-") + (display.isEmpty() ? QStringLiteral("none") : display);
}

bool peerIsThisUser(QLocalSocket* socket)
{
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) {
        return false;
    }
    return credentials.uid == getuid();
}

} // namespace

LocalInstanceChannel::LocalInstanceChannel(QString folder, QString display)
{
    if (folder.isEmpty()) {
        QString error;
        folder = privateTemporaryFolder(&error).value_or(QString());
        if (folder.isEmpty()) {
            qCWarning(lcPlatform) << "single instance: no private runtime folder:" << error;
        }
    }
    if (!folder.isEmpty()) {
        m_path = QDir(folder).filePath(channelName(display));
    }
}

LocalInstanceChannel::~LocalInstanceChannel()
{
    if (m_server) {
        m_server->close();  // removes the socket file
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
        QLocalSocket probe;
        probe.connectToServer(m_path);
        if (probe.waitForConnected(kConnectTimeoutMs)) {
            probe.disconnectFromServer();
            return Claim::heldByOther;
        }
    }
    // Nobody answers: a socket file left by a crashed instance goes.
    QLocalServer::removeServer(m_path);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_path)) {
        qCWarning(lcPlatform) << "single instance: cannot listen on" << m_path << m_server->errorString();
        delete m_server;
        m_server = nullptr;
        return Claim::failed;
    }
    QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
    connect(m_server, &QLocalServer::newConnection, this, &LocalInstanceChannel::accept);
    return Claim::claimed;
}

void LocalInstanceChannel::accept()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        if (!peerIsThisUser(socket)) {
            qCWarning(lcPlatform) << "single instance: refused a connection from another user";
            socket->abort();
            socket->deleteLater();
            continue;
        }
        serve(socket);
    }
}

void LocalInstanceChannel::serve(QLocalSocket* socket)
{
    QPointer<QLocalSocket> guard(socket);
    QTimer::singleShot(kIdleConnectionMs, socket, [guard] {
        if (guard) {
            qCWarning(lcPlatform) << "single instance: a connection sent no request in time";
            guard->abort();
        }
    });
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
        if (!socket->canReadLine()) {
            if (socket->bytesAvailable() > kMaxLine) {
                qCWarning(lcPlatform) << "single instance: request too long; ignored";
                socket->abort();
            }
            return;
        }
        const QByteArray line = socket->readLine(kMaxLine);
        QString why;
        const auto request = decodeInstanceRequest(line, &why);
        InstanceAnswer answer;
        if (!request) {
            qCWarning(lcPlatform) << "single instance: ignored a request:" << why;
            answer = {false, QStringLiteral("unknown request")};
        } else if (!onRequest) {
            answer = {false, QStringLiteral("not ready")};
        } else {
            answer = onRequest(*request);
        }
        socket->write(encodeInstanceAnswer(answer));
        socket->flush();
        socket->disconnectFromServer();
    });
}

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
    while (!received.contains('\n') && socket.waitForReadyRead(kAnswerTimeoutMs)) {
        received += socket.readAll();
    }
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
