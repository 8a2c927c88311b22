#include "Refusal.h"
#include "foundation/PirkError.h"
#include "shelf/import/LoadImage.h"
#include "shelf/import/RemoteURLSafety.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QImage>
#include <QMutex>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <arpa/inet.h>

namespace vq::shelf {
namespace {

// Encodes a plain picture in memory. The default 8 by 6 size is what the tests look for to know
// that this picture was decoded.
QByteArray pngBytes(int width = 8, int height = 6)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::green);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A small HTTP/1.1 server on 127.0.0.1 in its own thread, answering by path.
class LoopbackServer {
public:
    // Serves both as the byte limit passed to the loader and as the measure for the bodies built
    // below, so the two cannot drift apart.
    static constexpr qint64 kCap = 200'000;

    // The context object lives on the server thread, so calls invoked through it run there. The
    // blocking call returns only once the server listens, so the port is known before the
    // constructor ends.
    LoopbackServer()
    {
        m_context.moveToThread(&m_thread);
        m_thread.start();
        QMetaObject::invokeMethod(
            &m_context, [this] { start(); }, Qt::BlockingQueuedConnection);
    }
    // The server and its sockets belong to the server thread and are deleted there. This has to
    // come before quit(), because the blocking call needs that thread's event loop to be running.
    ~LoopbackServer()
    {
        QMetaObject::invokeMethod(
            &m_context,
            [this] {
                delete m_server;
                m_server = nullptr;
            },
            Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }

    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
    // Read without the lock: the port is written once, before the constructor returns.
    quint16 port() const { return m_port; }
    QByteArray lastHost() const
    {
        QMutexLocker lock(&m_mutex);
        return m_lastHost;
    }
    int closedSlowConnections() const
    {
        QMutexLocker lock(&m_mutex);
        return m_closedSlow;
    }

private:
    void start()
    {
        m_server = new QTcpServer;
        // Port 0 lets the system choose a free one, so parallel runs do not collide.
        m_server->listen(QHostAddress::LocalHost, 0);
        m_port = m_server->serverPort();
        QObject::connect(m_server, &QTcpServer::newConnection, m_server, [this] {
            // One signal may stand for several waiting connections, so the queue is emptied each
            // time.
            while (QTcpSocket* socket = m_server->nextPendingConnection()) {
                // Each connection collects its request in its own buffer, which is freed when the
                // connection ends.
                auto* request = new QByteArray;
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
                    request->append(socket->readAll());
                    // A request can arrive in pieces, and the blank line marks the end of its
                    // headers. These requests carry no body to wait for.
                    if (request->contains("\r\n\r\n")) {
                        answer(socket, *request);
                        request->clear();
                    }
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, [socket, request] {
                    delete request;
                    socket->deleteLater();
                });
            }
        });
    }

    // Builds the status line and headers up to the closing blank line. Since the connection closes
    // after the answer, a body sent without Content-Length ends where the connection does.
    static QByteArray head(const QByteArray& status, const QList<QByteArray>& headers)
    {
        QByteArray text = "HTTP/1.1 " + status + "\r\nConnection: close\r\n";
        for (const QByteArray& header : headers) {
            text += header + "\r\n";
        }
        return text + "\r\n";
    }

    void answer(QTcpSocket* socket, const QByteArray& request)
    {
        // For "GET /ok.png HTTP/1.1" the second word is the path. A malformed request gives an
        // empty path and ends in the 500 answer.
        const QByteArray path = request.split(' ').value(1);
        for (const QByteArray& line : request.split('\n')) {
            if (line.toLower().startsWith("host:")) {
                QMutexLocker lock(&m_mutex);
                // Skips the five characters of "host:" and trims the space and the carriage return
                // that splitting at line feeds leaves behind.
                m_lastHost = line.mid(5).trimmed();
            }
        }
        const QByteArray png = pngBytes();
        auto send = [socket](const QByteArray& bytes) {
            socket->write(bytes);
            // Closes only after the bytes already written have gone out, so the body is not cut
            // short.
            socket->disconnectFromHost();
        };
        if (path == "/ok.png") {
            send(head("200 OK", {"Content-Type: image/png", "Content-Length: " + QByteArray::number(png.size())})
                 + png);
        } else if (path == "/caps") {
            send(head("200 OK", {"Content-Type: IMAGE/PNG"}) + png);
        } else if (path == "/untyped") {
            send(head("200 OK", {}) + png);
        } else if (path == "/missing") {
            // The type and length are acceptable, which leaves the status as the reason for
            // refusal.
            send(head("404 Not Found", {"Content-Type: image/png", "Content-Length: 3"}) + "nop");
        } else if (path == "/page") {
            send(head("200 OK", {"Content-Type: text/html; charset=utf-8"}) + "<html></html>");
        } else if (path == "/declared-big") {
            // Announces 200,001 bytes and sends none, so the refusal has to come from the header
            // alone.
            send(head("200 OK", {"Content-Type: image/png", "Content-Length: " + QByteArray::number(kCap + 1)}));
        } else if (path == "/exact" || path == "/over") {
            QByteArray body = png;
            // Pads the picture to 200,000 bytes for /exact and 200,001 for /over. No length is
            // declared, so the loader must count what it receives.
            body.append(QByteArray(kCap - png.size() + (path == "/over" ? 1 : 0), '\0')); // PNG readers stop at IEND
            send(head("200 OK", {"Content-Type: image/png"}) + body);
        } else if (path == "/to-private") {
            send(head("302 Found", {"Location: http://10.1.2.3/x.png", "Content-Length: 0"}));
        } else if (path == "/to-ok") {
            // A relative target, which the client has to resolve against the address it asked for.
            send(head("302 Found", {"Location: /ok.png", "Content-Length: 0"}));
        } else if (path == "/slow") {
            socket->write(head("200 OK", {"Content-Type: image/png"}));
            auto* timer = new QTimer(socket);
            // Sends 4,096 bytes every 5 milliseconds and never finishes. The timer belongs to the
            // socket and stops with it.
            QObject::connect(timer, &QTimer::timeout, socket, [socket] { socket->write(QByteArray(4096, 'x')); });
            QObject::connect(socket, &QTcpSocket::disconnected, &m_context, [this] {
                QMutexLocker lock(&m_mutex);
                ++m_closedSlow;
            });
            timer->start(5);
        } else {
            send(head("500 Internal Server Error", {"Content-Length: 0"}));
        }
    }

    QThread m_thread;
    QObject m_context;
    QTcpServer* m_server = nullptr;
    quint16 m_port = 0;
    // Guards the last host and the count of closed slow connections, which are written on the
    // server thread and read from the test thread.
    mutable QMutex m_mutex;
    QByteArray m_lastHost;
    int m_closedSlow = 0;
};

// The program's rules, loosened only for the test server's address.
RemoteFetchPolicy loopbackPolicy()
{
    RemoteFetchPolicy policy = defaultRemoteFetchPolicy();
    policy.urlAllowed = [](const QUrl& url) { return url.host() == u"127.0.0.1" || isSafeRemoteURL(url); };
    policy.addressAllowed = [](const QHostAddress& address) {
        return address == QHostAddress(QHostAddress::LocalHost) || isPublicAddress(address);
    };
    // Replaces DNS: one name leads to the loopback address and the rest resolve to nothing.
    policy.resolve = [](const QString& host) {
        return host == u"images.example" ? QList<QHostAddress>{QHostAddress(QHostAddress::LocalHost)}
                                         : QList<QHostAddress>();
    };
    return policy;
}

using test::refusal;

TEST(RemoteURLSafety, RefusedAndAcceptedAddresses)
{
    const char* refused[] = {
        "http://localhost./a.png",
        "http://printer.local/a.png",
        "http://127.0.0.1/a.png",
        "http://127.1/a.png",
        "http://0x7f000001/a.png",
        "http://10.1.2.3/",
        "http://100.64.0.1/",
        "http://169.254.1.1/",
        "http://172.31.255.255/",
        "http://192.0.0.8/",
        "http://192.168.0.1/",
        "http://198.19.0.1/",
        "http://224.0.0.1/",
        "http://255.255.255.255/",
        "http://[::]/",
        "http://[::1]/",
        "http://[fd00::1]/",
        "http://[fe80::1%25eth0]/",
        "http://[ff02::1]/",
        "http://[::ffff:192.168.1.1]/",
        "https://user@example.com/a.png",
        "https://user:pw@example.com/",
        "ftp://example.com/a.png",
        "file:///etc/passwd",
        "http://box.internal/",
        "http://router.home.arpa/",
        "http://a.localhost/",
    };
    for (const char* text : refused) {
        EXPECT_FALSE(isSafeRemoteURL(QUrl(QString::fromLatin1(text)))) << text;
    }
    const char* accepted[] = {
        "http://172.32.0.1/",
        "http://192.0.1.1/",
        "http://198.20.0.1/",
        "http://100.128.0.1/",
        "http://[::ffff:8.8.8.8]/",
        "http://[fec0::1]/",
        "https://images.example.com/a.png",
    };
    for (const char* text : accepted) {
        EXPECT_TRUE(isSafeRemoteURL(QUrl(QString::fromLatin1(text)))) << text;
    }
    EXPECT_TRUE(isPrivateIPv4(ntohl(inet_addr("172.16.0.0"))));
    EXPECT_FALSE(isPrivateIPv4(ntohl(inet_addr("8.8.8.8"))));
    // What a name resolves to is held to the same rule.
    for (const char* address : {"127.0.0.1", "10.0.0.7", "::1", "fe80::2", "fd12::1", "::ffff:10.0.0.1"}) {
        EXPECT_FALSE(isPublicAddress(QHostAddress(QString::fromLatin1(address)))) << address;
    }
    EXPECT_TRUE(isPublicAddress(QHostAddress(QStringLiteral("93.184.216.34"))));
    EXPECT_TRUE(isPublicAddress(QHostAddress(QStringLiteral("2606:2800:220:1::1"))));
}

TEST(RemoteImage, ResponsesAndTheirRefusals)
{
    LoopbackServer server;
    const RemoteFetchPolicy policy = loopbackPolicy();
    auto load = [&](const QString& path) {
        return loader::loadImage(ShelfImageSource::fromRemoteURL(QUrl(server.base() + path)), LoopbackServer::kCap,
                                 nullptr, policy);
    };
    EXPECT_EQ(load("/ok.png").size(), QSize(8, 6));
    EXPECT_EQ(load("/caps").size(), QSize(8, 6)) << "a type in capitals is accepted";
    EXPECT_EQ(load("/untyped").size(), QSize(8, 6)) << "an absent type is accepted";
    EXPECT_EQ(load("/exact").size(), QSize(8, 6)) << "a body of exactly the cap is accepted";
    EXPECT_EQ(load("/to-ok").size(), QSize(8, 6)) << "a redirect to an allowed address is followed";

    // The texts tell the checks apart: a length that is too large when declared and a body that
    // grows too large while being read give different messages. A refused redirect reads the same
    // as a failed download.
    const std::pair<const char*, const char*> refusals[] = {
        {"/missing", "网页图片无法下载，请右键复制图片后再挂入"},
        {"/page", "这是网页链接，请拖图片本身或右键复制图片"},
        {"/declared-big", "图片超过 32 MB，请先缩小后再挂入"},
        {"/over", "图片超过大小限制，请复制较小的图片"},
        {"/to-private", "网页图片无法下载，请右键复制图片后再挂入"},
    };
    for (const auto& [path, message] : refusals) {
        EXPECT_EQ(refusal([&] { load(QString::fromLatin1(path)); }), QString::fromUtf8(message)) << path;
    }
    // With the program's own rules the loopback server is out of reach.
    EXPECT_EQ(refusal([&] { loader::loadImage(ShelfImageSource::fromRemoteURL(QUrl(server.base() + "/ok.png"))); }),
              QStringLiteral("请拖入网页图片本身"));
}

TEST(RemoteImage, NamesAreCheckedByTheAddressTheyResolveTo)
{
    LoopbackServer server;
    const QUrl byName(QStringLiteral("http://images.example:%1/ok.png").arg(server.port()));
    // A public-looking name that resolves to the loopback address is refused before any request.
    RemoteFetchPolicy strict = loopbackPolicy();
    strict.addressAllowed = [](const QHostAddress& address) { return isPublicAddress(address); };
    EXPECT_EQ(refusal([&] {
                  loader::loadImage(ShelfImageSource::fromRemoteURL(byName), LoopbackServer::kCap, nullptr, strict);
              }),
              QStringLiteral("请拖入网页图片本身"));
    // No Host header was recorded, so no request reached the server.
    EXPECT_TRUE(server.lastHost().isEmpty());
    // Allowed, the request goes to the checked address and still names the host.
    const QImage image =
        loader::loadImage(ShelfImageSource::fromRemoteURL(byName), LoopbackServer::kCap, nullptr, loopbackPolicy());
    EXPECT_EQ(image.size(), QSize(8, 6));
    EXPECT_EQ(server.lastHost(), QStringLiteral("images.example:%1").arg(server.port()).toLatin1());
}

TEST(RemoteImage, CancellingASlowBodyEndsTheDownloadAndItsConnection)
{
    LoopbackServer server;
    CancelToken token;
    // The timer fires on this thread, so the cancel can arrive only because the loader handles
    // events while it waits.
    QTimer::singleShot(200, [&token] { token.cancel(); });
    // The limit is far out of reach: at about 819,200 bytes a second, a thousand million bytes
    // would take some twenty minutes. Cancelling is thus what ends the download.
    EXPECT_THROW(loader::loadImage(ShelfImageSource::fromRemoteURL(QUrl(server.base() + "/slow")), 1'000'000'000,
                                   &token, loopbackPolicy()),
                 ImportCancelled);
    // The connection is closed once the call is over: wait for the server to see it.
    QDeadlineTimer deadline(20'000);
    while (server.closedSlowConnections() == 0 && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    // Exactly one, so the cancelled download was not tried again on a second connection.
    EXPECT_EQ(server.closedSlowConnections(), 1);
}

} // namespace
} // namespace vq::shelf
