// The feedback report: endpoint choice, the JSON sent, the local limits, the answer's reading.
#include "support/feedback/FeedbackReport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace vq::support;

namespace {

const QString kDomain = QStringLiteral("vorquell.test");

QStringList keysInOrder(const QByteArray& json)
{
    // Keys at the top level of a compact object, as written.
    QStringList keys;
    int depth = 0;
    bool inString = false;
    qsizetype start = -1;
    for (qsizetype i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (inString) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                inString = false;
                if (depth == 1 && i + 1 < json.size() && json[i + 1] == ':') {
                    keys << QString::fromUtf8(json.mid(start, i - start));
                }
            }
        } else if (c == '"') {
            inString = true;
            start = i + 1;
        } else if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return keys;
}

BugDiagnosticsSnapshot snapshot()
{
    return {QStringLiteral("1.4.0"),
            QStringLiteral("140"),
            QStringLiteral("6.1.0"),
            QStringLiteral("x86_64"),
            2,
            QStringLiteral("en"),
            true,
            false,
            QStringLiteral("X11"),
            false,
            true};
}

} // namespace

TEST(FeedbackEndpoint, ConfiguredUrlThenTheFeedsHost)
{
    struct Case {
        const char* name;
        std::optional<QString> configured;
        std::optional<QString> feed;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {"configured, trimmed", " https://f.example.org:8443/report?x=1\n", std::nullopt,
         "https://f.example.org:8443/report?x=1"},
        {"configured http falls back to the feed", "http://f.example.org/r",
         "https://updates.vorquell.test:8443/feed.json", "https://updates.vorquell.test:8443/v1/feedback"},
        {"user information refused", "https://user:secret@f.example.org/r", std::nullopt, std::nullopt},
        {"user information in the feed refused", std::nullopt, "https://u:p@updates.example.org/feed", std::nullopt},
        {"feed on a subdomain", std::nullopt, "https://Updates.vorquell.test/a/feed.json?q#f",
         "https://updates.vorquell.test/v1/feedback"},
        {"feed on the bare domain", std::nullopt, "https://vorquell.test/feed.json", std::nullopt},
        {"feed on the www host", std::nullopt, "https://WWW.vorquell.test/feed.json", std::nullopt},
        {"configured wins over a www feed", "https://f.example.org/r", "https://www.vorquell.test/feed.json",
         "https://f.example.org/r"},
        {"blank configured, no feed", "  \n", std::nullopt, std::nullopt},
        {"feed without host", std::nullopt, "https:///feed.json", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto endpoint = resolveFeedbackEndpoint(c.configured, c.feed, kDomain);
        ASSERT_EQ(endpoint.has_value(), c.expected.has_value());
        if (endpoint) {
            EXPECT_EQ(endpoint->toString(), *c.expected);
        }
    }
}

TEST(FeedbackReport, PayloadKeysInOrderWithTheirLimits)
{
    BugFeedbackInput input;
    input.category = 1;
    input.message = QStringLiteral("  \n") + QString(3005, QLatin1Char('m')) + QStringLiteral("\n ");
    input.contact = QStringLiteral(" ") + QString(170, QLatin1Char('c'));
    input.diagnostics = snapshot();
    input.attachments = {{QByteArray("\xff\xd8jpeg", 6), 640, 480}};

    const QByteArray json = feedbackPayloadJson(input);
    EXPECT_EQ(keysInOrder(json),
              (QStringList{"category", "message", "contact", "device", "diagnostics", "attachments"}));
    const QJsonObject o = QJsonDocument::fromJson(json).object();
    EXPECT_EQ(o.value(u"category").toString(), "feature");
    EXPECT_EQ(o.value(u"message").toString(), QString(3000, QLatin1Char('m')));
    EXPECT_EQ(o.value(u"contact").toString(), QString(160, QLatin1Char('c')));
    EXPECT_EQ(BugDiagnosticsSnapshot::fromJson(o.value(u"diagnostics").toObject()), snapshot());
    EXPECT_EQ(keysInOrder(QJsonDocument(o.value(u"diagnostics").toObject()).toJson(QJsonDocument::Compact)).size(), 11);
    // A report of the first format (its eight keys) is still read.
    QJsonObject firstFormat = snapshot().toJson();
    for (const char* key : {"displayServer", "compositor", "trayHost"}) {
        firstFormat.remove(QLatin1String(key));
    }
    ASSERT_TRUE(BugDiagnosticsSnapshot::fromJson(firstFormat));
    EXPECT_EQ(BugDiagnosticsSnapshot::fromJson(firstFormat)->locale, "en");
    const QJsonObject image = o.value(u"attachments").toArray().at(0).toObject();
    EXPECT_EQ(image.value(u"mime").toString(), "image/jpeg");
    EXPECT_EQ(QByteArray::fromBase64(image.value(u"data").toString().toLatin1()), QByteArray("\xff\xd8jpeg", 6));
    EXPECT_EQ(image.value(u"width").toInt(), 640);
    EXPECT_EQ(image.value(u"height").toInt(), 480);
    EXPECT_TRUE(json.contains(R"("diagnostics":{"appVersion":"1.4.0","build":"140","macOS":"6.1.0")"));

    // Without a summary or attachments those keys are absent; contact stays, empty.
    BugFeedbackInput plain;
    plain.category = 7;
    plain.message = QStringLiteral("four");
    const QJsonObject p = QJsonDocument::fromJson(feedbackPayloadJson(plain)).object();
    EXPECT_EQ(keysInOrder(feedbackPayloadJson(plain)), (QStringList{"category", "message", "contact", "device"}));
    EXPECT_EQ(p.value(u"category").toString(), "other");
    EXPECT_TRUE(p.value(u"contact").isString());
}

TEST(FeedbackReport, CountsAndCutsByWhatAReaderSeesAsACharacter)
{
    const QString fourEmoji = QStringLiteral("😀👍🏽🇩🇪👨‍👩‍👧");
    EXPECT_EQ(graphemeCount(fourEmoji), 4);
    EXPECT_EQ(firstGraphemes(fourEmoji, 2), QStringLiteral("😀👍🏽"));

    struct Case {
        const char* name;
        QString message;
        QList<qint64> attachmentSizes;
        std::optional<BugFeedbackError> expected;
    };
    const Case cases[] = {
        {"three letters and white space", QStringLiteral(" abc \n\t"), {}, BugFeedbackError::messageTooShort},
        {"four emoji", fourEmoji, {}, std::nullopt},
        {"four attachments", QStringLiteral("long enough"), {1, 1, 1, 1}, BugFeedbackError::imageRejected},
        {"665,601 bytes", QStringLiteral("long enough"), {300000, 300000, 65601}, BugFeedbackError::imageRejected},
        {"exactly 665,600 bytes", QStringLiteral("long enough"), {300000, 300000, 65600}, std::nullopt},
        {"short message checked first", QStringLiteral("ab"), {1, 1, 1, 1}, BugFeedbackError::messageTooShort},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BugFeedbackInput input;
        input.message = c.message;
        for (qint64 size : c.attachmentSizes) {
            input.attachments.append({QByteArray(size, 'j'), 1, 1});
        }
        EXPECT_EQ(checkFeedbackLocally(input), c.expected);
    }
}

TEST(FeedbackReport, ClassifiesTheServersAnswer)
{
    struct Case {
        int status;
        const char* body;
        std::optional<BugFeedbackError> expected;
    };
    const Case cases[] = {
        {201, R"({"ok": true})", std::nullopt},
        {200, R"({"ok": false})", BugFeedbackError::serverFailure},
        {200, "", BugFeedbackError::serverFailure},
        {200, "<html>ok</html>", BugFeedbackError::serverFailure},
        {200, R"({"ok": "true"})", BugFeedbackError::serverFailure},
        {429, R"({"error": "image_quota_exceeded"})", BugFeedbackError::imageQuotaExceeded},
        {429, R"({"error": "slow_down"})", BugFeedbackError::rateLimited},
        {429, "", BugFeedbackError::rateLimited},
        {413, "", BugFeedbackError::imageRejected},
        {400, R"({"error": "too_many_images"})", BugFeedbackError::imageRejected},
        {400, R"({"error": "bad_image"})", BugFeedbackError::imageRejected},
        {400, R"({"error": "missing_message"})", BugFeedbackError::serverFailure},
        {302, R"({"ok": true})", BugFeedbackError::serverFailure},
        {500, R"({"ok": true})", BugFeedbackError::serverFailure},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.status << " " << c.body);
        EXPECT_EQ(classifyFeedbackAnswer(c.status, c.body), c.expected);
    }
}

TEST(FeedbackReport, MailBodyAndSummary)
{
    EXPECT_EQ(feedbackMailBody(1, QStringLiteral("  Please add a timer  "), QStringLiteral(" "), std::nullopt, 2),
              QStringLiteral("[功能建议]\nPlease add a timer\n(已附带 2 张截图)"));
    EXPECT_EQ(feedbackMailBody(0, QStringLiteral("It crashes"), QStringLiteral(" me@example.org "), snapshot(), 0),
              QStringLiteral("[问题反馈]\nIt crashes\n\n联系方式：me@example.org\n环境信息：")
                  + diagnosticsSummary(snapshot()));
    EXPECT_EQ(diagnosticsSummary(snapshot()),
              QStringLiteral("Vorquell 1.4.0 (140) · Linux 6.1.0 · x86_64 · 2 台显示器 · X11 · 无合成器 · 托盘可用"));
}

TEST(FeedbackReport, DeviceIdentifierIsAProgramOwnHashNeverTheMachineId)
{
    const QByteArray machineId = "0123456789abcdef0123456789abcdef";
    const QString id = deviceIdentifierFor(machineId);
    EXPECT_EQ(id, deviceIdentifierFor(machineId + "\n"));
    EXPECT_NE(id, deviceIdentifierFor("fedcba9876543210fedcba9876543210"));
    EXPECT_FALSE(id.contains(QString::fromLatin1(machineId)));
    EXPECT_EQ(id.size(), 32);
    EXPECT_EQ(feedbackDeviceIdentifier(), feedbackDeviceIdentifier());
}
