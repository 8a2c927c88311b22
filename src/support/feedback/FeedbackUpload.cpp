/*
 * Posts one feedback report and hands the outcome to the done callback. start makes the local
 * checks, sends the payload and sets an idle and a total timer; progress in either direction
 * restarts the idle one. The answer collects in m_body until the reply finishes and
 * classifyFeedbackAnswer judges it. Refusals, timeouts, an overlong answer and the normal end all
 * meet in finish, where m_finished lets only the first outcome count. An object serves one call of
 * start.
 */
#include "support/feedback/FeedbackUpload.h"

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

} // namespace

FeedbackUpload::FeedbackUpload(std::optional<QUrl> endpoint, BugFeedbackInput input, Done done, QSslConfiguration tls,
                               QObject* parent)
    : QObject(parent), m_endpoint(std::move(endpoint)), m_input(std::move(input)), m_done(std::move(done)),
      m_tls(std::move(tls))
{
}

// Destroying an unfinished upload ends the exchange without calling done.
FeedbackUpload::~FeedbackUpload()
{
    endExchange(this, m_reply, m_idleTask, m_totalTask);
}

void FeedbackUpload::start()
{
    if (const auto refused = checkFeedbackLocally(m_input)) {
        finish(refused);
        return;
    }
    const QByteArray payload = feedbackPayloadJson(m_input);
    if (!m_endpoint) {
        finish(BugFeedbackError::notConfigured);
        return;
    }
    // Must be set before the timers are armed, since the limits are zero until then.
    m_timeouts = timeoutsFor(!m_input.attachments.isEmpty());
    // A redirect of a report is not followed: the 3xx itself is the (failed) answer.
    m_network = privateNetworkManager(this, QNetworkRequest::ManualRedirectPolicy);

    QNetworkRequest request = privateRequest(*m_endpoint, m_tls);
    request.setRawHeader("Content-Type", "application/json");

    qCInfo(lcSupport) << "feedback: sending" << payload.size() << "bytes with" << m_input.attachments.size()
                      << "attachments";
    m_reply = m_network->post(request, payload);
    // One byte above the limit is enough to tell an overlong answer from one of exactly the limit,
    // without buffering the rest.
    m_reply->setReadBufferSize(kMaximumAnswer + 1);
    connect(m_reply, &QNetworkReply::readyRead, this, &FeedbackUpload::onReadyRead);
    // Sending counts as activity too, so a slow upload of screenshots is not taken for an idle
    // connection.
    connect(m_reply, &QNetworkReply::uploadProgress, this, &FeedbackUpload::armIdleTimeout);
    connect(m_reply, &QNetworkReply::finished, this, &FeedbackUpload::onFinished);

    armIdleTimeout();
    m_totalTask = clock().after(m_timeouts.total, foundation::weakly(*this, [](FeedbackUpload& upload) {
                                    // The task has fired, so its number is cleared before finish
                                    // hands it to endExchange.
                                    upload.m_totalTask = 0;
                                    qCInfo(lcSupport) << "feedback: the exchange took too long";
                                    upload.finish(BugFeedbackError::networkFailure);
                                }));
}

void FeedbackUpload::armIdleTimeout()
{
    clock().cancel(m_idleTask);
    m_idleTask = clock().after(m_timeouts.idle, foundation::weakly(*this, [](FeedbackUpload& upload) {
                                   upload.m_idleTask = 0;
                                   qCInfo(lcSupport) << "feedback: no data for too long";
                                   upload.finish(BugFeedbackError::networkFailure);
                               }));
}

void FeedbackUpload::onReadyRead()
{
    if (m_finished) {
        return;
    }
    armIdleTimeout();
    // Reads at most up to one byte past the limit: with 65000 bytes collected it takes up to 537
    // more, and a total of 65537 is refused while 65536 passes.
    m_body.append(m_reply->read(kMaximumAnswer + 1 - m_body.size()));
    if (m_body.size() > kMaximumAnswer) {
        qCInfo(lcSupport) << "feedback: the answer is longer than" << kMaximumAnswer << "bytes";
        finish(BugFeedbackError::serverFailure);
    }
}

void FeedbackUpload::onFinished()
{
    if (m_finished) {
        return;
    }
    // No status means that no HTTP answer came, as when the connection or TLS fails. Qt reports a
    // 4xx or 5xx as an error as well, but those have a status and go on to be classified.
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        qCInfo(lcSupport) << "feedback: the request failed:" << m_reply->errorString();
        finish(BugFeedbackError::networkFailure);
        return;
    }
    // Takes what is still in the reply before the body is judged; this may itself finish with an
    // overlong answer, hence the second check.
    onReadyRead();
    if (m_finished) {
        return;
    }
    const auto outcome = classifyFeedbackAnswer(status.toInt(), m_body);
    qCInfo(lcSupport) << "feedback: answered" << status.toInt() << (outcome ? "refused" : "accepted");
    finish(outcome);
}

void FeedbackUpload::finish(std::optional<BugFeedbackError> outcome)
{
    if (m_finished) {
        return;
    }
    // Set before anything else, so a signal or a second call that arrives while the exchange is
    // being ended does nothing.
    m_finished = true;
    endExchange(this, m_reply, m_idleTask, m_totalTask);
    // Moved into a local, so what the callback captured is released when finish returns, not when
    // the upload is destroyed.
    Done done = std::move(m_done);
    if (done) {
        done(outcome);
    }
}

} // namespace vq::support
