#pragma once

#include <QNetworkRequest>

class QNetworkAccessManager;
class QNetworkReply;
class QObject;
class QSslConfiguration;
class QUrl;

namespace vq::support {

// One exchange with the product's servers that leaves nothing behind and sends nothing it was
// not given: no cookies, no cache, no stored credentials, no HSTS list.
QNetworkAccessManager* privateNetworkManager(QObject* parent, QNetworkRequest::RedirectPolicy redirects);
QNetworkRequest privateRequest(const QUrl& url, const QSslConfiguration& tls);

// The trust of these exchanges: the system's authorities, and those of the file that
// SSL_CERT_FILE names, as OpenSSL programs honour it (Qt itself does not read it).
QSslConfiguration exchangeTlsConfiguration();

// Ends what is left of an exchange, finished or given up: its timers on the clock are cancelled
// (and zeroed), and its reply, no longer heard by owner, is aborted and deleted once control is
// back in the event loop. Safe to call again, and from the owner's destructor.
void endExchange(QObject* owner, QNetworkReply* reply, quint64& idleTask, quint64& totalTask);

} // namespace vq::support
