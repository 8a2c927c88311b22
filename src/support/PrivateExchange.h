#pragma once

#include <QNetworkRequest>

class QNetworkAccessManager;
class QObject;
class QSslConfiguration;
class QUrl;

namespace vq::support {

// One exchange with the product's servers that leaves nothing behind and sends nothing it was
// not given: no cookies, no cache, no stored credentials, no HSTS list.
QNetworkAccessManager* privateNetworkManager(QObject* parent, QNetworkRequest::RedirectPolicy redirects);
QNetworkRequest privateRequest(const QUrl& url, const QSslConfiguration& tls);

} // namespace vq::support
