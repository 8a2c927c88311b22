#pragma once

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>

#include <functional>

namespace vq::test {

// A throw-away certificate authority made with openssl for this test process, and a server
// certificate for 127.0.0.1 signed by it. Only clients given caConfiguration() trust it.
struct TestCertificates {
    QSslCertificate authority;
    QSslCertificate server;
    QSslKey serverKey;

    static const TestCertificates& get();
    QSslConfiguration clientConfiguration() const;
};

// A tiny HTTPS/1.1 server on 127.0.0.1: one request per connection, answered by handler.
class LoopbackHttpsServer : public QObject {
    Q_OBJECT
public:
    struct Response {
        QByteArray head; // status line and headers, without the blank line
        QByteArray body;
        bool stallAfterBody = false; // keep the connection open and send nothing more
    };
    using Handler = std::function<Response(const QByteArray& path)>;

    explicit LoopbackHttpsServer(Handler handler);
    quint16 port() const { return m_server.serverPort(); }
    QByteArray url(const QByteArray& path) const;
    int requests = 0;
    QByteArray lastRequestHead; // request line and headers
    QByteArray lastRequestBody;

Q_SIGNALS:
    void responded(); // the answer left the server

private:
    QSslServer m_server;
    Handler m_handler;
};

// "HTTP/1.1 <status>" plus headers, and the matching length unless told otherwise.
LoopbackHttpsServer::Response httpResponse(int status, const QByteArray& type, const QByteArray& body,
                                           const QByteArray& extraHeaders = {}, bool announceLength = true);

} // namespace vq::test
