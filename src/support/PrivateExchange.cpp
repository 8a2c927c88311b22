/*
 * Builds the network manager, requests and TLS trust for a short exchange with a server, and tears
 * one down. A caller makes the manager, puts the TLS configuration into a request and later hands
 * its reply and two timer ids to the teardown. No state is kept here between calls; it lives with
 * the caller.
 */
#include "support/PrivateExchange.h"

#include "platform/Clock.h"
#include "platform/Services.h"
#include "support/SupportLog.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QUrl>

namespace vq::support {

QNetworkAccessManager* privateNetworkManager(QObject* parent, QNetworkRequest::RedirectPolicy redirects)
{
    auto* network = new QNetworkAccessManager(parent);
    network->setCookieJar(nullptr);
    network->setCache(nullptr);
    network->setRedirectPolicy(redirects);
    network->setStrictTransportSecurityEnabled(false);
    return network;
}

QNetworkRequest privateRequest(const QUrl& url, const QSslConfiguration& tls)
{
    QNetworkRequest request(url);
    request.setSslConfiguration(tls);
    request.setRawHeader("Accept", "application/json");
    // The attributes repeat the manager's settings on the request itself, so stored cookies and
    // cached answers stay out even when another manager sends it.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    return request;
}

QSslConfiguration exchangeTlsConfiguration()
{
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    const QString file = qEnvironmentVariable("SSL_CERT_FILE");
    if (!file.isEmpty()) {
        const QList<QSslCertificate> extra = QSslCertificate::fromPath(file, QSsl::Pem);
        if (extra.isEmpty()) {
            qCWarning(lcSupport) << "no certificate authority read from SSL_CERT_FILE" << file;
        } else {
            // Added to the default authorities rather than replacing them, so a file with one
            // private authority does not cut off public servers.
            tls.addCaCertificates(extra);
        }
    }
    return tls;
}

void endExchange(QObject* owner, QNetworkReply* reply, quint64& idleTask, quint64& totalTask)
{
    platform::Clock& clock = platform::service<platform::Clock>();
    clock.cancel(idleTask);
    clock.cancel(totalTask);
    idleTask = totalTask = 0;
    if (reply) {
        // Disconnecting comes first because abort() emits finished() at once, and the owner would
        // otherwise handle an exchange it has given up.
        reply->disconnect(owner);
        reply->abort();
        reply->deleteLater();
    }
}

} // namespace vq::support
