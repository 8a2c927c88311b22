/*
 * Provides a local HTTPS server and the certificates it needs, so tests can run real TLS exchanges
 * without the network. The first call of TestCertificates::get() has openssl make an authority and
 * a server certificate, which later calls share. LoopbackHttpsServer presents that certificate,
 * collects a request, hands its path to the handler and writes back the response. httpResponse()
 * builds what a handler usually returns, and clientConfiguration() gives a client the matching
 * trust.
 */
#include "TestTls.h"

#include <QFile>
#include <QProcess>
#include <QSslSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vq::test {

namespace {

// Runs in dir, so the arguments can use bare file names. A failure is recorded in the running test
// but does not stop the caller, which goes on to read whatever files exist.
void openssl(const QString& dir, const QStringList& arguments)
{
    QProcess process;
    process.setWorkingDirectory(dir);
    process.start(QStringLiteral("openssl"), arguments);
    const bool ok =
        process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (!ok) {
        ADD_FAILURE() << "openssl " << arguments.join(' ').toStdString() << ": "
                      << process.readAllStandardError().toStdString();
    }
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The order matters: the authority must exist before it can sign the server's request. The results
// are read into memory before the temporary directory is removed on return.
TestCertificates make()
{
    QTemporaryDir dir;
    const QString d = dir.path();
    openssl(d,
            {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out", "ca.pem", "-days", "2",
             "-subj", "/CN=Vorquell Test CA"});
    openssl(d,
            {"req", "-newkey", "rsa:2048", "-nodes", "-keyout", "server.key", "-out", "server.csr", "-subj",
             "/CN=127.0.0.1"});
    QFile ext(d + "/ext.cnf");
    (void)ext.open(QIODevice::WriteOnly);
    ext.write("subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n");
    // Closing flushes the text to disk before openssl opens the file by name.
    ext.close();
    openssl(d,
            {"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial", "-out",
             "server.pem", "-days", "2", "-extfile", "ext.cnf"});
    TestCertificates c;
    c.authority = QSslCertificate(readFile(d + "/ca.pem"));
    c.server = QSslCertificate(readFile(d + "/server.pem"));
    c.serverKey = QSslKey(readFile(d + "/server.key"), QSsl::Rsa);
    return c;
}

} // namespace

const TestCertificates& TestCertificates::get()
{
    // Made on first use and kept for the process, so the server and its clients agree on one
    // authority.
    static const TestCertificates certificates = make();
    return certificates;
}

QSslConfiguration TestCertificates::clientConfiguration() const
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    // Replaces the default list instead of adding to it, so this authority is the sole one
    // trusted.
    configuration.setCaCertificates({authority});
    return configuration;
}

LoopbackHttpsServer::LoopbackHttpsServer(Handler handler) : m_handler(std::move(handler))
{
    const TestCertificates& c = TestCertificates::get();
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(c.server);
    configuration.setPrivateKey(c.serverKey);
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    m_server.setSslConfiguration(configuration);
    connect(&m_server, &QTcpServer::pendingConnectionAvailable, this, [this] {
        while (auto* socket = qobject_cast<QSslSocket*>(m_server.nextPendingConnection())) {
            // A request may arrive in several pieces; the buffer is shared by this connection's
            // successive readyRead calls and is released with the lambda.
            auto buffer = std::make_shared<QByteArray>();
            connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QSslSocket::readyRead, socket, [this, socket, buffer] {
                buffer->append(socket->readAll());
                const qsizetype end = buffer->indexOf("\r\n\r\n");
                if (end < 0) {
                    return;
                }
                // A request with a body (a POST) is answered once the whole body arrived.
                qsizetype length = 0;
                for (const QByteArray& line : buffer->left(end).split('\n')) {
                    if (line.toLower().startsWith("content-length:")) {
                        // 15 is the length of "content-length:". For "Content-Length: 5" the rest
                        // is " 5", and trimming also drops the "\r" left by splitting at "\n".
                        length = line.mid(15).trimmed().toLongLong();
                    }
                }
                // The 4 covers the blank-line marker: with end at 100 and a length of 5, 109 bytes
                // are needed.
                if (buffer->size() < end + 4 + length) {
                    return;
                }
                const QByteArray requestLine = buffer->left(buffer->indexOf("\r\n"));
                const QByteArray path = requestLine.split(' ').value(1);
                // The counter and the last request are updated before the handler runs, so a
                // handler can already read them.
                ++requests;
                lastRequestHead = buffer->left(end);
                lastRequestBody = buffer->mid(end + 4, length);
                buffer->clear();
                const Response response = m_handler(path);
                // The header block is finished here, so response.head must not end in a line break
                // of its own.
                socket->write(response.head + "\r\nConnection: close\r\n\r\n" + response.body);
                socket->flush();
                if (!response.stallAfterBody) {
                    // Data still waiting to be written is sent before the connection closes.
                    socket->disconnectFromHost();
                }
                Q_EMIT responded();
            });
        }
    });
    // Port 0 lets the system pick a free port, which port() then reports.
    if (!m_server.listen(QHostAddress::LocalHost, 0)) {
        ADD_FAILURE() << "cannot listen on 127.0.0.1";
    }
}

QByteArray LoopbackHttpsServer::url(const QByteArray& path) const
{
    return "https://127.0.0.1:" + QByteArray::number(port()) + path;
}

LoopbackHttpsServer::Response httpResponse(int status, const QByteArray& type, const QByteArray& body,
                                           const QByteArray& extraHeaders, bool announceLength)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + " X";
    if (!type.isEmpty()) {
        head += "\r\nContent-Type: " + type;
    }
    // Without a length, the client learns where the body ends from the connection closing.
    if (announceLength) {
        head += "\r\nContent-Length: " + QByteArray::number(body.size());
    }
    if (!extraHeaders.isEmpty()) {
        // Several extra headers must be joined with "\r\n" by the caller, with none at the end.
        head += "\r\n" + extraHeaders;
    }
    return {head, body, false};
}

} // namespace vq::test
