// The report sent to a loopback HTTPS server that only this test's CA vouches for.
#include "../TestTls.h"

#include "platform/FakeClock.h"
#include "platform/Services.h"
#include "support/PrivateExchange.h"
#include "support/feedback/FeedbackUpload.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace vq;
using namespace vq::support;
using test::httpResponse;
using test::LoopbackHttpsServer;

namespace {

struct Send {
    std::shared_ptr<platform::FakeClock> clock = std::make_shared<platform::FakeClock>();
    platform::ScopedService<platform::Clock> guard{clock};
    bool done = false;
    std::optional<BugFeedbackError> outcome;
    std::unique_ptr<FeedbackUpload> upload;

    void start(std::optional<QUrl> endpoint, BugFeedbackInput input)
    {
        upload = std::make_unique<FeedbackUpload>(
            std::move(endpoint), std::move(input),
            [this](std::optional<BugFeedbackError> result) {
                done = true;
                outcome = result;
            },
            test::TestCertificates::get().clientConfiguration());
        upload->start();
    }

    void waitUntilDone()
    {
        QDeadlineTimer deadline(30000);
        while (!done && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        }
        ASSERT_TRUE(done) << "the send never ended";
    }
};

BugFeedbackInput report(int attachments = 0)
{
    BugFeedbackInput input;
    input.message = QStringLiteral("The shelf hides too early");
    input.contact = QStringLiteral("me@example.org");
    for (int i = 0; i < attachments; ++i) {
        input.attachments.append({QByteArray("\xff\xd8\xff\xe0 picture", 12), 8, 6});
    }
    return input;
}

} // namespace

TEST(FeedbackUpload, PostsTheReportAndReadsTheAnswer)
{
    struct Case {
        const char* name;
        LoopbackHttpsServer::Response answer;
        std::optional<BugFeedbackError> expected;
    };
    const Case cases[] = {
        {"accepted", httpResponse(201, "application/json", R"({"ok":true})"), std::nullopt},
        {"quota", httpResponse(429, "application/json", R"({"error":"image_quota_exceeded"})"),
         BugFeedbackError::imageQuotaExceeded},
        {"too large", httpResponse(413, "text/html", "<html>"), BugFeedbackError::imageRejected},
        {"server error", httpResponse(500, "application/json", R"({"ok":true})"), BugFeedbackError::serverFailure},
        {"redirect not followed", httpResponse(307, "", "", "Location: /elsewhere"), BugFeedbackError::serverFailure},
        // An answer past the cap is not read to its end, announced or not.
        {"oversized",
         httpResponse(200, "application/json", R"({"ok":true})" + QByteArray(FeedbackUpload::kMaximumAnswer, ' ')),
         BugFeedbackError::serverFailure},
        {"oversized, unannounced",
         httpResponse(200, "application/json", R"({"ok":true})" + QByteArray(4 * FeedbackUpload::kMaximumAnswer, ' '),
                      {}, false),
         BugFeedbackError::serverFailure},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackHttpsServer server([&](const QByteArray&) { return c.answer; });
        Send send;
        send.start(QUrl(QString::fromLatin1(server.url("/v1/feedback"))), report(1));
        send.waitUntilDone();
        EXPECT_EQ(send.outcome, c.expected);
        ASSERT_EQ(server.requests, 1);
        EXPECT_TRUE(server.lastRequestHead.startsWith("POST /v1/feedback HTTP/1.1"));
        EXPECT_TRUE(server.lastRequestHead.toLower().contains("content-type: application/json"));
        EXPECT_FALSE(server.lastRequestHead.toLower().contains("cookie"));
        const QJsonObject sent = QJsonDocument::fromJson(server.lastRequestBody).object();
        EXPECT_EQ(sent.value(u"message").toString(), QStringLiteral("The shelf hides too early"));
        EXPECT_EQ(sent.value(u"attachments").toArray().size(), 1);
    }
}

TEST(FeedbackUpload, RefusesLocallyBeforeAnyRequest)
{
    LoopbackHttpsServer server(
        [](const QByteArray&) { return httpResponse(200, "application/json", R"({"ok":true})"); });
    const QUrl endpoint(QString::fromLatin1(server.url("/v1/feedback")));
    {
        Send send;
        BugFeedbackInput tooShort = report();
        tooShort.message = QStringLiteral("abc ");
        send.start(std::nullopt, tooShort); // too short wins over the missing endpoint
        EXPECT_TRUE(send.done);
        EXPECT_EQ(send.outcome, BugFeedbackError::messageTooShort);
    }
    {
        Send send;
        send.start(endpoint, report(4));
        EXPECT_EQ(send.outcome, BugFeedbackError::imageRejected);
    }
    {
        Send send;
        send.start(std::nullopt, report());
        EXPECT_EQ(send.outcome, BugFeedbackError::notConfigured);
    }
    EXPECT_EQ(server.requests, 0);
}

TEST(FeedbackUpload, SlowUntrustedOrAbsentServersAreNetworkFailures)
{
    // The server takes the report and never finishes its answer: the idle limit ends the send.
    LoopbackHttpsServer slow([](const QByteArray&) {
        auto response = httpResponse(200, "application/json", R"({"ok":)");
        response.head.replace("Content-Length: 6", "Content-Length: 200");
        response.stallAfterBody = true;
        return response;
    });
    bool responded = false;
    QObject::connect(&slow, &LoopbackHttpsServer::responded, [&] { responded = true; });
    Send send;
    send.start(QUrl(QString::fromLatin1(slow.url("/v1/feedback"))), report());
    QDeadlineTimer deadline(30000);
    while (!responded && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    ASSERT_TRUE(responded);
    QCoreApplication::processEvents();
    EXPECT_FALSE(send.done);
    send.clock->advance(FeedbackUpload::timeoutsFor(false).idle);
    send.waitUntilDone();
    EXPECT_EQ(send.outcome, BugFeedbackError::networkFailure);

    // Without the test CA the server is not trusted: nothing is read by it.
    LoopbackHttpsServer good([](const QByteArray&) { return httpResponse(200, "application/json", R"({"ok":true})"); });
    Send untrusting;
    untrusting.upload = std::make_unique<FeedbackUpload>(QUrl(QString::fromLatin1(good.url("/v1/feedback"))), report(),
                                                         [&](std::optional<BugFeedbackError> result) {
                                                             untrusting.done = true;
                                                             untrusting.outcome = result;
                                                         });
    untrusting.upload->start();
    untrusting.waitUntilDone();
    EXPECT_EQ(untrusting.outcome, BugFeedbackError::networkFailure);
    EXPECT_EQ(good.requests, 0);
}

TEST(FeedbackUpload, TheAuthoritiesNamedBySslCertFileAreTrustedBesideTheSystems)
{
    QTemporaryDir dir;
    const QString pem = dir.filePath(QStringLiteral("ca.pem"));
    QFile file(pem);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(test::TestCertificates::get().authority.toPem());
    file.close();
    const QByteArray before = qgetenv("SSL_CERT_FILE");
    struct Restore {
        QByteArray value;
        ~Restore() { value.isEmpty() ? qunsetenv("SSL_CERT_FILE") : qputenv("SSL_CERT_FILE", value); }
    } restore{before};

    LoopbackHttpsServer server(
        [](const QByteArray&) { return httpResponse(201, "application/json", R"({"ok":true})"); });
    for (const bool named : {true, false}) {
        qputenv("SSL_CERT_FILE", (named ? pem : dir.filePath(QStringLiteral("missing.pem"))).toLocal8Bit());
        const QSslConfiguration tls = exchangeTlsConfiguration();
        EXPECT_EQ(tls.caCertificates().contains(test::TestCertificates::get().authority), named);
        Send send;
        send.upload = std::make_unique<FeedbackUpload>(
            QUrl(QString::fromLatin1(server.url("/v1/feedback"))), report(),
            [&](std::optional<BugFeedbackError> result) {
                send.done = true;
                send.outcome = result;
            },
            tls);
        send.upload->start();
        send.waitUntilDone();
        EXPECT_EQ(send.outcome, named ? std::nullopt : std::optional(BugFeedbackError::networkFailure)) << named;
    }
}
