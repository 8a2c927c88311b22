/*
 * Holds the rules for update data: which feed and page addresses are accepted, how versions and
 * build numbers are read, and how a release compares with the running program and system. Stored
 * JSON passes through fromJson() for its shape, isValidRelease() for its content and
 * classifyRelease() for the verdict, and each step relies on the one before. Build settings enter
 * as macros, and no function changes shared state.
 */
#include "support/UpdateFeed.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringList>
#include <QSysInfo>

#include <cmath>
#include <limits>

namespace vq::support {

namespace {

int effectivePort(const QUrl& url)
{
    // port() returns its argument when the URL names no port, so a host with and without ":443"
    // counts as the same origin.
    return url.port(443);
}

bool onDomain(const QString& host, const QString& domain)
{
    // The added dot lets "get.example.org" match "example.org" but not "notexample.org". An empty
    // domain matches nothing.
    return !domain.isEmpty() && (host == domain || host.endsWith(QLatin1Char('.') + domain));
}

} // namespace

std::optional<UpdateFeed> UpdateFeed::make(const std::optional<QString>& text)
{
    if (!text || text->isEmpty()) {
        return std::nullopt;
    }
    // Parsed as it stands: stray white space makes it unusable rather than trimmed away.
    for (const QChar c : *text) {
        if (c.isSpace() || c.category() == QChar::Other_Control) {
            return std::nullopt;
        }
    }
    const QUrl url(*text, QUrl::StrictMode);
    if (!url.isValid() || !isSecureURL(url, false) || url.hasQuery()) {
        return std::nullopt;
    }
    return UpdateFeed{url};
}

bool isSecureURL(const QUrl& url, bool allowFragment)
{
    return url.isValid() && url.scheme().toLower() == QLatin1String("https") && !url.host().isEmpty()
        && url.userName().isEmpty() && url.password().isEmpty() && (allowFragment || !url.hasFragment());
}

bool isSameOrigin(const QUrl& a, const QUrl& b)
{
    return a.host().toLower() == b.host().toLower() && effectivePort(a) == effectivePort(b);
}

bool isTrustedURL(const QUrl& candidate, const QUrl& feed, const QString& webDomain)
{
    if (!isSecureURL(candidate, true)) {
        return false;
    }
    if (isSameOrigin(candidate, feed)) {
        return true;
    }
    const QString domain = webDomain.toLower();
    // Two different hosts are accepted when both lie on the web domain and both use port 443. A
    // feed on another port therefore accepts pages from its own origin alone.
    return effectivePort(feed) == 443 && effectivePort(candidate) == 443 && !feed.host().isEmpty()
        && onDomain(feed.host().toLower(), domain) && onDomain(candidate.host().toLower(), domain);
}

bool isTrustedURL(const QUrl& candidate, const QUrl& feed)
{
    return isTrustedURL(candidate, feed, productWebDomain());
}

std::optional<SystemVersion> parseVersion(const QString& text)
{
    const QStringList pieces = text.split(QLatin1Char('.'), Qt::KeepEmptyParts);
    if (pieces.isEmpty() || pieces.size() > 3) {
        return std::nullopt;
    }
    SystemVersion version{0, 0, 0};
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const QString& piece = pieces[i];
        if (piece.isEmpty()) {
            return std::nullopt;
        }
        for (const QChar c : piece) {
            // Checked by hand because toLongLong() would let signs and surrounding spaces through.
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
                return std::nullopt;
            }
        }
        bool ok = false;
        version[static_cast<size_t>(i)] = piece.toLongLong(&ok);
        // Digits alone can still fail here, when the number does not fit in 64 bits.
        if (!ok) {
            return std::nullopt;
        }
    }
    return version;
}

bool isOlderSystem(const SystemVersion& minimum, const SystemVersion& running)
{
    for (size_t i = 0; i < 3; ++i) {
        // The first differing component decides. For a minimum of {6, 2, 0} and a running {6, 1,
        // 9}, the second one settles it: 1 is below 2, so the system is too old. Equal versions
        // are not older.
        if (running[i] != minimum[i]) {
            return running[i] < minimum[i];
        }
    }
    return false;
}

bool isValidRelease(const UpdateRelease& release, const QUrl& feed)
{
    return release.build >= 1 && release.version.size() <= 24 && parseVersion(release.version)
        && parseVersion(release.minimumSystemVersion) && isTrustedURL(release.downloadPage, feed);
}

UpdateResult classifyRelease(const UpdateRelease& release, qint64 runningBuild, const SystemVersion& system)
{
    // The build number alone decides what is newer; the version text is for display. This comes
    // before the system test, so an up-to-date program is not told about a requirement it need not
    // meet.
    if (runningBuild >= release.build) {
        return {UpdateResultKind::upToDate, std::nullopt};
    }
    const auto minimum = parseVersion(release.minimumSystemVersion);
    // An unreadable minimum does not hold the release back here, so isValidRelease() has to refuse
    // it beforehand.
    if (minimum && isOlderSystem(*minimum, system)) {
        return {UpdateResultKind::unsupportedSystem, release};
    }
    return {UpdateResultKind::available, release};
}

std::optional<UpdateRelease> UpdateRelease::fromJson(const QByteArray& json)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return std::nullopt;
    }
    const QJsonObject object = document.object();
    const QJsonValue version = object.value(QLatin1String("version"));
    const QJsonValue build = object.value(QLatin1String("build"));
    const QJsonValue minimum = object.value(QLatin1String("minimumSystemVersion"));
    const QJsonValue page = object.value(QLatin1String("downloadPage"));
    // Types are tested first because toString() on another JSON type quietly gives an empty
    // string.
    if (!version.isString() || !build.isDouble() || !minimum.isString() || !page.isString()) {
        return std::nullopt;
    }
    // An integer is read as one: through a double, builds above 2^53 would be rounded (and two
    // builds could compare equal). A number with a fraction, or outside 64 bits, is no build.
    constexpr qint64 kNotIntegral = std::numeric_limits<qint64>::min();
    const qint64 number = build.toInteger(kNotIntegral);
    // toInteger() returns the marker for a non-integer and also for the real 64-bit minimum; the
    // double tells them apart. For 41.5 the marker comes back and 41.5 differs from the minimum,
    // so it is refused.
    if (number == kNotIntegral && build.toDouble() != -9223372036854775808.0) {
        return std::nullopt;
    }
    const QUrl url(page.toString(), QUrl::StrictMode);
    if (!url.isValid() || url.isRelative()) {
        return std::nullopt;
    }
    return UpdateRelease{version.toString(), number, minimum.toString(), url};
}

QByteArray UpdateRelease::toJson() const
{
    QJsonObject object;
    object.insert(QLatin1String("version"), version);
    object.insert(QLatin1String("build"), build);
    object.insert(QLatin1String("minimumSystemVersion"), minimumSystemVersion);
    // Written fully encoded, so that the strict parse in fromJson() can read it back.
    object.insert(QLatin1String("downloadPage"), downloadPage.toString(QUrl::FullyEncoded));
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<QString> bundleUpdateFeedURLString()
{
    const QString value = QStringLiteral(VORQUELL_UPDATE_FEED_URL);
    if (value.isEmpty()) {
        return std::nullopt;
    }
    return value;
}

QString bundleBuildString()
{
    const QString value = QStringLiteral(VORQUELL_BUILD_NUMBER);
    return value.isEmpty() ? QStringLiteral("—") : value;
}

QString productWebDomain()
{
    return QStringLiteral(VORQUELL_WEB_DOMAIN).toLower();
}

// The dash that bundleBuildString() gives for an unset number fails the pattern, and a number
// beyond 64 bits fails the conversion.
std::optional<qint64> parseBuildNumber(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^[+-]?[0-9]+$"));
    if (!pattern.match(text).hasMatch()) {
        return std::nullopt;
    }
    bool ok = false;
    const qint64 value = (text.startsWith(QLatin1Char('+')) ? text.mid(1) : text).toLongLong(&ok);
    if (!ok) {
        return std::nullopt;
    }
    return value;
}

SystemVersion runningSystemVersion()
{
    // "6.1.0-18-amd64": the leading digits of the first three components.
    static const QRegularExpression pattern(QStringLiteral("^(\\d+)(?:\\.(\\d+))?(?:\\.(\\d+))?"));
    const auto match = pattern.match(QSysInfo::kernelVersion());
    SystemVersion version{0, 0, 0};
    for (int i = 0; i < 3 && match.hasMatch(); ++i) {
        // A component that was not captured is an empty string and converts to 0, so "6.1-rc3"
        // gives {6, 1, 0}. If nothing matches, the version stays all zero and counts as older than
        // a minimum above that.
        version[static_cast<size_t>(i)] = match.captured(i + 1).toLongLong();
    }
    return version;
}

} // namespace vq::support
