/*
 * Downloads the update feed once under two timers and checks the reply at each stage before going
 * on. start() sends the request and connects the reply's signals; onReadyRead() gathers the body,
 * and onFinished() parses, validates and classifies it. A refusal goes through fail(), a good
 * release straight to finish(), and both raise m_finished. The two data handlers test that flag,
 * because a check they call may already have ended the fetch. An object serves one start(): body,
 * flags and callback are not reset.
 */
#include "support/UpdateFetch.h"

#include "foundation/Weakly.h"
#include "platform/Clock.h"
#include "platform/Services.h"
#include "support/PrivateExchange.h"
#include "support/SupportLog.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace vq::support {

namespace {

platform::Clock& clock()
{
    return platform::service<platform::Clock>();
}

// The final or next URL must stay on the feed's own host and port, over https, without a fragment.
bool acceptableLocation(const QUrl& url, const QUrl& feed)
{
    return isSecureURL(url, false) && isSameOrigin(url, feed);
}

} // namespace

UpdateFetch::UpdateFetch(QUrl feed, qint64 runningBuild, SystemVersion system, QSslConfiguration tls, Done done,
                         QObject* parent)
    : QObject(parent), m_feed(std::move(feed)), m_runningBuild(runningBuild), m_system(system), m_tls(std::move(tls)),
      m_done(std::move(done))
{
}

UpdateFetch::~UpdateFetch()
{
    endExchange(this, m_reply, m_idleTask, m_totalTask);
}

void UpdateFetch::start()
{
    m_network = privateNetworkManager(this, QNetworkRequest::UserVerifiedRedirectPolicy);
    // Credentials are never asked for: a server that wants them gets nothing and the check fails.

    QNetworkRequest request = privateRequest(m_feed, m_tls);
    // A sixth redirect makes Qt end the reply with an error, which onFinished() reports as a
    // network error.
    request.setMaximumRedirectsAllowed(5);

    m_reply = m_network->get(request);
    // Qt buffers no more than one byte past the limit, so a long body is cut off as it arrives.
    m_reply->setReadBufferSize(kMaximumBody + 1);
    connect(m_reply, &QNetworkReply::redirected, this, &UpdateFetch::onRedirected);
    connect(m_reply, &QNetworkReply::readyRead, this, &UpdateFetch::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &UpdateFetch::onFinished);

    armIdleTimeout();
    m_totalTask = clock().after(kTotalTimeout, foundation::weakly(*this, [](UpdateFetch& fetch) {
                                    // The task has just fired, so its id is cleared before fail()
                                    // leads to endExchange(), which would otherwise be handed a
                                    // spent one.
                                    fetch.m_totalTask = 0;
                                    fetch.fail("the transfer took too long");
                                }));
}

void UpdateFetch::armIdleTimeout()
{
    // Each accepted redirect or piece of data restarts the 8 second wait, so a slow but steady
    // transfer is bounded by the 14 second task instead.
    clock().cancel(m_idleTask);
    m_idleTask = clock().after(kIdleTimeout, foundation::weakly(*this, [](UpdateFetch& fetch) {
                                   fetch.m_idleTask = 0;
                                   fetch.fail("no data for too long");
                               }));
}

void UpdateFetch::onRedirected(const QUrl& target)
{
    if (!acceptableLocation(target, m_feed)) {
        qCWarning(lcSupport) << "update feed redirected off its origin:" << target.toString(QUrl::RemoveUserInfo);
        fail("redirect refused");
        return;
    }
    // Under UserVerifiedRedirectPolicy Qt follows the redirect only once redirectAllowed is
    // emitted, so the refusal above has to come first.
    armIdleTimeout();
    Q_EMIT m_reply->redirectAllowed();
}

bool UpdateFetch::responseAcceptable()
{
    if (m_responseChecked) {
        return true;
    }
    // Set before the checks, so later chunks skip them. A failed check sets it too, but m_finished
    // then keeps both callers from asking again.
    m_responseChecked = true;
    const QUrl finalUrl = m_reply->url();
    if (!acceptableLocation(finalUrl, m_feed)) {
        fail("the final URL left the feed's origin");
        return false;
    }
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid() || status.toInt() != 200) {
        qCInfo(lcSupport) << "update feed answered with status" << status.toInt();
        fail("status other than 200");
        return false;
    }
    const QString type = m_reply->header(QNetworkRequest::ContentTypeHeader).toString();
    // Parameters are dropped before comparing: "Application/JSON; charset=utf-8" is reduced to
    // "application/json" and passes.
    if (type.section(QLatin1Char(';'), 0, 0).trimmed().toLower() != QLatin1String("application/json")) {
        fail("content type is not application/json");
        return false;
    }
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    // A reply without a length passes here; the byte count in onReadyRead() is what limits it.
    if (length.isValid() && length.toLongLong() > kMaximumBody) {
        fail("announced length over the limit");
        return false;
    }
    return true;
}

void UpdateFetch::onReadyRead()
{
    if (m_finished || !responseAcceptable()) {
        return;
    }
    armIdleTimeout();
    // Reads one byte more than may be kept, enough to prove an overrun: with 16000 bytes held, up
    // to 385 are read, and a total of 16385 fails.
    const QByteArray chunk = m_reply->read(kMaximumBody + 1 - m_body.size());
    m_body.append(chunk);
    if (m_body.size() > kMaximumBody) {
        fail("body over the limit");
    }
}

void UpdateFetch::onFinished()
{
    if (m_finished) {
        return;
    }
    if (m_reply->error() != QNetworkReply::NoError) {
        qCInfo(lcSupport) << "update feed fetch failed:" << m_reply->errorString();
        fail("network error");
        return;
    }
    if (!responseAcceptable()) {
        return;
    }
    // Takes what is still buffered. This last read can itself exceed the limit and fail, hence the
    // second look at m_finished.
    onReadyRead();
    if (m_finished) {
        return;
    }
    const auto release = UpdateRelease::fromJson(m_body);
    if (!release) {
        fail("the body is not a release record");
        return;
    }
    if (!isValidRelease(*release, m_feed)) {
        fail("invalid release");
        return;
    }
    finish(classifyRelease(*release, m_runningBuild, m_system));
}

void UpdateFetch::fail(const char* why)
{
    if (m_finished) {
        return;
    }
    qCInfo(lcSupport) << "update check failed:" << why;
    finish(std::nullopt);
}

void UpdateFetch::finish(std::optional<UpdateResult> result)
{
    // Raised before the exchange is ended, so a data or finished signal arriving from then on is
    // ignored.
    m_finished = true;
    endExchange(this, m_reply, m_idleTask, m_totalTask);
    Done done = std::move(m_done);
    if (done) {
        done(std::move(result));
    }
}

} // namespace vq::support
