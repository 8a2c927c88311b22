/*
 * Turns the typed texts, the attached JPEGs and an environment snapshot into a feedback report,
 * and reads the service's answer to it. A report passes checkFeedbackLocally, then
 * feedbackPayloadJson, which trims and cuts the texts and adds the device identifier.
 * resolveFeedbackEndpoint gives the address to post to, and classifyFeedbackAnswer turns the HTTP
 * status and body into an error or nothing. feedbackMailBody builds a plain-text report for the
 * way without the service. Apart from the device identifier, computed on first use and then kept,
 * the functions here store nothing between calls.
 */
#include "support/feedback/FeedbackReport.h"

#include "foundation/Localized.h"
#include "platform/Compositing.h"
#include "platform/Screens.h"
#include "platform/Services.h"
#include "support/SupportLog.h"
#include "support/SupportVersion.h"
#include "support/UpdateFeed.h"

#include <QCryptographicHash>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSysInfo>
#include <QSystemTrayIcon>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace vq::support {

namespace {

QString trimmed(const QString& text)
{
    return text.trimmed(); // white space and line breaks at both ends
}

// The numbers 6, 8 and 0 give "6.8.0".
QString systemVersionText(const SystemVersion& version)
{
    return QStringLiteral("%1.%2.%3").arg(version[0]).arg(version[1]).arg(version[2]);
}

// A report can carry contact details and screenshots, so plain http is refused. User information
// counts even when it is a name without a password.
bool acceptableEndpoint(const QUrl& url)
{
    return url.isValid() && url.scheme().toLower() == QLatin1String("https") && !url.host().isEmpty()
        && url.userInfo().isEmpty();
}

} // namespace

// The finder starts at 0 and returns -1 once past the end, so the loop counts the end of each
// grapheme: "ab" gives 1, 2, -1 and the result 2. An empty text gives 0.
int graphemeCount(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() > 0) {
        ++count;
    }
    return count;
}

// Cuts only at a grapheme boundary, so a surrogate pair or a combined emoji is never split. For
// "abc" and 2 the boundaries are 1 and 2, and left(2) is "ab". A text with fewer graphemes than
// count comes back whole, and a count of 0 gives an empty text.
QString firstGraphemes(const QString& text, int count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int end = 0;
    for (int i = 0; i < count; ++i) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0) {
            return text;
        }
        end = static_cast<int>(next);
    }
    return text.left(end);
}

// These codes go into the payload as they are and must not be translated; feedbackCategoryTitle
// gives the wording for people. Both treat a number other than 0 and 1 as the third category.
QString feedbackCategoryCode(int category)
{
    switch (category) {
    case 0:
        return QStringLiteral("bug");
    case 1:
        return QStringLiteral("feature");
    default:
        return QStringLiteral("other");
    }
}

QString feedbackCategoryTitle(int category)
{
    switch (category) {
    case 0:
        return foundation::localized("问题反馈");
    case 1:
        return foundation::localized("功能建议");
    default:
        return foundation::localized("其他咨询");
    }
}

namespace {

// Qt's platform name is empty while no application object exists; diagnosticsSummary then shows a
// dash.
QString displayServerName()
{
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        // An X server inside a Wayland session behaves otherwise for grabs: worth knowing.
        return qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland") ? QStringLiteral("X11 (Xwayland)")
                                                                                    : QStringLiteral("X11");
    }
    return QGuiApplication::platformName();
}

} // namespace

// Reads the desktop at the moment of the call, so a later change of screens, compositor or tray
// needs a new snapshot.
BugDiagnosticsSnapshot BugDiagnosticsSnapshot::current()
{
    BugDiagnosticsSnapshot snapshot;
    snapshot.appVersion = appVersionString();
    snapshot.build = bundleBuildString();
    snapshot.systemVersion = systemVersionText(runningSystemVersion());
    snapshot.arch = QSysInfo::buildCpuArchitecture() == QLatin1String("x86_64") ? QStringLiteral("x86_64")
                                                                                : QSysInfo::buildCpuArchitecture();
    // An empty screen list still counts as one display.
    snapshot.displays = std::max<int>(1, static_cast<int>(platform::service<platform::Screens>().screens().size()));
    snapshot.locale = foundation::preferredLocalization();
    // The X server lets any client read the screen and send input: both are always available.
    snapshot.screenCapture = true;
    snapshot.accessibility = true;
    snapshot.displayServer = displayServerName();
    snapshot.compositor = platform::service<platform::Compositing>().running();
    snapshot.trayHost = QSystemTrayIcon::isSystemTrayAvailable();
    return snapshot;
}

// The key names are shared with fromJson and with the key list in feedbackPayloadJson. A field
// added here is not sent until its key is in that list too.
QJsonObject BugDiagnosticsSnapshot::toJson() const
{
    return QJsonObject{{QStringLiteral("appVersion"), appVersion},
                       {QStringLiteral("build"), build},
                       {QStringLiteral("macOS"), systemVersion},
                       {QStringLiteral("arch"), arch},
                       {QStringLiteral("displays"), displays},
                       {QStringLiteral("locale"), locale},
                       {QStringLiteral("screenCapture"), screenCapture},
                       {QStringLiteral("accessibility"), accessibility},
                       {QStringLiteral("displayServer"), displayServer},
                       {QStringLiteral("compositor"), compositor},
                       {QStringLiteral("trayHost"), trayHost}};
}

// Refuses the object as a whole when a required key is missing or has the wrong type, rather than
// filling in defaults. Unknown keys are ignored.
std::optional<BugDiagnosticsSnapshot> BugDiagnosticsSnapshot::fromJson(const QJsonObject& o)
{
    const auto text = [&](const char* key) { return o.value(QLatin1String(key)).isString(); };
    const auto flag = [&](const char* key) { return o.value(QLatin1String(key)).isBool(); };
    if (!text("appVersion") || !text("build") || !text("macOS") || !text("arch") || !o.value(u"displays").isDouble()
        || !text("locale") || !flag("screenCapture") || !flag("accessibility")) {
        return std::nullopt;
    }
    BugDiagnosticsSnapshot s;
    s.appVersion = o.value(u"appVersion").toString();
    s.build = o.value(u"build").toString();
    s.systemVersion = o.value(u"macOS").toString();
    s.arch = o.value(u"arch").toString();
    // JSON has one number type, so the check above lets a fraction through; toInt gives 0 for a
    // value such as 1.5.
    s.displays = o.value(u"displays").toInt();
    s.locale = o.value(u"locale").toString();
    s.screenCapture = o.value(u"screenCapture").toBool();
    s.accessibility = o.value(u"accessibility").toBool();
    // Without these three keys, the display server stays empty and both flags are false, so older
    // objects can still be read.
    s.displayServer = o.value(u"displayServer").toString();
    s.compositor = o.value(u"compositor").toBool();
    s.trayHost = o.value(u"trayHost").toBool();
    return s;
}

// Returns the first failure found, the message before the images. The message is trimmed as in the
// payload, so blanks do not help to reach the minimum: "  abc  " counts 3 and is refused, "abcd"
// passes.
std::optional<BugFeedbackError> checkFeedbackLocally(const BugFeedbackInput& input)
{
    if (graphemeCount(trimmed(input.message)) < kFeedbackMinimumMessage) {
        return BugFeedbackError::messageTooShort;
    }
    if (input.attachments.size() > kFeedbackMaximumAttachments) {
        return BugFeedbackError::imageRejected;
    }
    // Counts raw JPEG bytes; base64 makes the payload about a third larger. A sum of exactly the
    // budget still passes.
    qint64 total = 0;
    for (const BugFeedbackImage& image : input.attachments) {
        total += image.jpeg.size();
    }
    if (total > kFeedbackAttachmentBudget) {
        return BugFeedbackError::imageRejected;
    }
    return std::nullopt;
}

// Cuts overlong texts silently instead of refusing them, and does not repeat the checks of
// checkFeedbackLocally, so the caller runs those first.
QByteArray feedbackPayloadJson(const BugFeedbackInput& input)
{
    // QJsonObject sorts its keys; the receiver does not care, but the order is kept for people
    // reading a captured request, so the object is written by hand around encoded values.
    const auto value = [](const QJsonValue& v) {
        // A JSON document holds only an array or an object, so a single value is wrapped in an
        // array and the brackets are cut off again: ["bug"] becomes "bug" with its quotes and
        // escapes intact.
        return QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
    };
    QByteArray json = "{";
    const auto add = [&](const char* key, const QByteArray& encoded) {
        // A size above 1 means that something follows the opening brace, so a comma is due. The
        // lists below use the same test.
        if (json.size() > 1) {
            json += ',';
        }
        json += '"';
        json += key;
        json += "\":";
        json += encoded;
    };
    add("category", value(feedbackCategoryCode(input.category)));
    // Trimming comes before cutting, so leading blanks do not use up the limit.
    add("message", value(firstGraphemes(trimmed(input.message), kFeedbackMessageLimit)));
    add("contact", value(firstGraphemes(trimmed(input.contact), kFeedbackContactLimit)));
    add("device", value(feedbackDeviceIdentifier()));
    if (input.diagnostics) {
        const QJsonObject d = input.diagnostics->toJson();
        QByteArray object = "{";
        // This list sets both the order and the choice of what is sent; each name must match a key
        // of toJson.
        for (const char* key : {"appVersion", "build", "macOS", "arch", "displays", "locale", "screenCapture",
                                "accessibility", "displayServer", "compositor", "trayHost"}) {
            if (object.size() > 1) {
                object += ',';
            }
            object += '"' + QByteArray(key) + "\":" + value(d.value(QLatin1String(key)));
        }
        add("diagnostics", object + '}');
    }
    if (!input.attachments.isEmpty()) {
        QByteArray list = "[";
        for (const BugFeedbackImage& image : input.attachments) {
            if (list.size() > 1) {
                list += ',';
            }
            // Base64 has no quotes or backslashes, so the image data needs no JSON escaping.
            list += "{\"mime\":\"image/jpeg\",\"data\":\"" + image.jpeg.toBase64() + "\",\"width\":"
                + QByteArray::number(image.width) + ",\"height\":" + QByteArray::number(image.height) + '}';
        }
        add("attachments", list + ']');
    }
    return json + '}';
}

// The configured address goes first; when it is blank or refused, the feed gets its turn instead
// of the search ending there. From the feed only the host and an explicit port are kept: port 8443
// with the path /updates/feed.xml gives the same host and port with /v1/feedback.
std::optional<QUrl> resolveFeedbackEndpoint(const std::optional<QString>& configured,
                                            const std::optional<QString>& feed, const QString& webDomain)
{
    if (configured) {
        const QString text = trimmed(*configured);
        if (!text.isEmpty()) {
            // Strict mode makes a malformed address invalid instead of repairing it into something
            // nobody entered.
            const QUrl url(text, QUrl::StrictMode);
            if (acceptableEndpoint(url)) {
                return url;
            }
            // A password in the address would travel in every report: never used.
            qCWarning(lcSupport) << "feedback address refused:" << url.toString(QUrl::RemoveUserInfo);
        }
    }
    if (feed) {
        const QString text = trimmed(*feed);
        const QUrl url(text, QUrl::StrictMode);
        if (!text.isEmpty() && acceptableEndpoint(url)) {
            const QString host = url.host().toLower();
            const QString domain = webDomain.toLower();
            // Compares whole host names, so a subdomain other than www counts as a different host.
            // With an empty product domain no feed is ruled out.
            if (domain.isEmpty() || (host != domain && host != QStringLiteral("www.") + domain)) {
                QUrl endpoint;
                endpoint.setScheme(QStringLiteral("https"));
                endpoint.setHost(url.host());
                // -1 means that the feed names no port; https then uses its default.
                if (url.port() != -1) {
                    endpoint.setPort(url.port());
                }
                endpoint.setPath(QStringLiteral("/v1/feedback"));
                return endpoint;
            }
        }
    }
    return std::nullopt;
}

std::optional<QUrl> resolveFeedbackEndpoint(const std::optional<QString>& configured,
                                            const std::optional<QString>& feed)
{
    return resolveFeedbackEndpoint(configured, feed, productWebDomain());
}

// The address is fixed at build time by the macro. An empty one becomes nullopt, which sends
// resolveFeedbackEndpoint on to the feed.
std::optional<QString> bundleFeedbackURLString()
{
    const QString url = QStringLiteral(VORQUELL_FEEDBACK_URL);
    return url.isEmpty() ? std::nullopt : std::optional<QString>(url);
}

QString deviceIdentifierFor(const QByteArray& machineId)
{
    // Salted with the program's name, so the value cannot be joined with other programs' reports.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Changing this prefix, the trimming or the length below gives a machine a new identifier, and
    // its reports no longer match the earlier ones.
    hash.addData("vorquell.feedback.device\n");
    hash.addData(machineId.trimmed());
    // SHA-256 gives 64 hex digits; the first 32 of them, 128 bits, are kept.
    return QString::fromLatin1(hash.result().toHex().left(32));
}

// The static is initialised once, even with several threads calling, so the files are read only on
// the first call. The first file with content wins; an unreadable or blank one passes the search
// to the next.
QString feedbackDeviceIdentifier()
{
    static const QString identifier = [] {
        QByteArray id;
        for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
            QFile file(QString::fromLatin1(path));
            if (file.open(QIODevice::ReadOnly)) {
                id = file.readAll().trimmed();
                if (!id.isEmpty()) {
                    break;
                }
            }
        }
        if (id.isEmpty()) {
            qCInfo(lcSupport) << "no machine identifier; the feedback device falls back to the host name";
            // With this fallback the identifier follows the host name, so renaming the machine
            // changes it from the next start on.
            id = QSysInfo::machineHostName().toUtf8();
        }
        return deviceIdentifierFor(id);
    }();
    return identifier;
}

// Joins the facts with middle dots, starting for example "Vorquell 1.2 (34) · Linux 6.8.0 ·
// x86_64". An empty display server shows as a dash, so the number of parts stays the same.
QString diagnosticsSummary(const BugDiagnosticsSnapshot& s)
{
    // The desktop's facts, not permissions: X11 has none to grant.
    return QStringLiteral("Vorquell ") + s.appVersion + QStringLiteral(" (") + s.build + QStringLiteral(") · Linux ")
        + s.systemVersion + QStringLiteral(" · ") + s.arch + QStringLiteral(" · ")
        + foundation::localized("{0} 台显示器", {s.displays}) + QStringLiteral(" · ")
        + (s.displayServer.isEmpty() ? QStringLiteral("—") : s.displayServer) + QStringLiteral(" · ")
        + (s.compositor ? foundation::localized("合成器运行中") : foundation::localized("无合成器"))
        + QStringLiteral(" · ") + (s.trayHost ? foundation::localized("托盘可用") : foundation::localized("无托盘"));
}

// Unlike the payload, the message is not cut to a limit here. The screenshots appear only as a
// count; their data is not part of the text.
QString feedbackMailBody(int category, const QString& message, const QString& contact,
                         const std::optional<BugDiagnosticsSnapshot>& diagnostics, int attachmentCount)
{
    QStringList lines{QLatin1Char('[') + feedbackCategoryTitle(category) + QLatin1Char(']'), trimmed(message)};
    if (attachmentCount > 0) {
        lines << QLatin1Char('(') + foundation::localized("已附带 {0} 张截图", {attachmentCount}) + QLatin1Char(')');
    }
    const QString who = trimmed(contact);
    if (!who.isEmpty()) {
        lines << QString() << foundation::localized("联系方式") + QStringLiteral("：") + who; // after an empty line
    }
    // The empty line belongs to the contact, so without one the environment follows directly on
    // the message or the screenshot count.
    if (diagnostics) {
        lines << foundation::localized("环境信息") + QStringLiteral("：") + diagnosticsSummary(*diagnostics);
    }
    return lines.join(QLatin1Char('\n'));
}

// The body is optional help: if it is not a JSON object, error and ok stay empty and the status
// alone decides.
std::optional<BugFeedbackError> classifyFeedbackAnswer(int status, const QByteArray& body)
{
    std::optional<QString> error;
    std::optional<bool> ok;
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (document.isObject()) {
        const QJsonObject object = document.object();
        if (object.value(u"error").isString()) {
            error = object.value(u"error").toString();
        }
        if (object.value(u"ok").isBool()) {
            ok = object.value(u"ok").toBool();
        }
    }
    if (status == 429) {
        // An empty optional never equals a string, so a 429 without a readable error counts as the
        // plain rate limit.
        return error == QStringLiteral("image_quota_exceeded") ? BugFeedbackError::imageQuotaExceeded
                                                               : BugFeedbackError::rateLimited;
    }
    if (status == 413) {
        return BugFeedbackError::imageRejected;
    }
    // Other errors with status 400 fall through to serverFailure.
    if (status == 400 && error
        && (*error == QLatin1String("bad_image") || *error == QLatin1String("too_many_images")
            || *error == QLatin1String("image_too_large"))) {
        return BugFeedbackError::imageRejected;
    }
    // A 2xx status is not enough: the body must also say ok is true. A 200 with an HTML page or an
    // empty body is a serverFailure, and so is a redirect.
    if (status >= 200 && status <= 299 && ok == true) {
        return std::nullopt;
    }
    return BugFeedbackError::serverFailure;
}

QString feedbackErrorText(BugFeedbackError error)
{
    switch (error) {
    case BugFeedbackError::rateLimited:
        return foundation::localized("提交过于频繁，请稍后再试，或直接通过邮件联系。");
    case BugFeedbackError::imageQuotaExceeded:
        return foundation::localized("今日图片反馈名额已满，可删除截图后提交文字，或直接邮件联系。");
    case BugFeedbackError::imageRejected:
        return foundation::localized("截图过大或格式不受支持，请移除部分截图后重试。");
    // The errors without a text of their own share this one, which points to e-mail and the
    // clipboard.
    default:
        return foundation::localized("当前无法连接反馈服务，你填写的内容已保留，可一键转由邮件发送或复制到剪贴板。");
    }
}

} // namespace vq::support
