#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <array>
#include <optional>

namespace vq::support {

// major, minor, patch
using SystemVersion = std::array<qint64, 3>;

// The configured update feed; exists only for an acceptable https URL.
struct UpdateFeed {
    QUrl url;

    static std::optional<UpdateFeed> make(const std::optional<QString>& text);
};

// One release as the feed describes it.
struct UpdateRelease {
    QString version;
    qint64 build = 0;
    QString minimumSystemVersion;
    QUrl downloadPage;

    bool operator==(const UpdateRelease&) const = default;

    // All four keys required; "build" an integral number; others ignored.
    static std::optional<UpdateRelease> fromJson(const QByteArray& json);
    QByteArray toJson() const;
};

enum class UpdateResultKind { available, unsupportedSystem, upToDate };

struct UpdateResult {
    UpdateResultKind kind = UpdateResultKind::upToDate;
    std::optional<UpdateRelease> release; // set for available and unsupportedSystem
};

enum class UpdateFeedError { invalidResponse, invalidRelease };

bool isSecureURL(const QUrl& url, bool allowFragment);
// Same origin as the feed (absent port = 443), or both on the product's web domain at port 443.
bool isTrustedURL(const QUrl& candidate, const QUrl& feed, const QString& webDomain);
bool isTrustedURL(const QUrl& candidate, const QUrl& feed);
// Same lower-cased host and port (absent = 443).
bool isSameOrigin(const QUrl& a, const QUrl& b);
std::optional<SystemVersion> parseVersion(const QString& text);
bool isOlderSystem(const SystemVersion& minimum, const SystemVersion& running);
bool isValidRelease(const UpdateRelease& release, const QUrl& feed);
UpdateResult classifyRelease(const UpdateRelease& release, qint64 runningBuild, const SystemVersion& system);

// Build settings.
std::optional<QString> bundleUpdateFeedURLString();
QString bundleBuildString(); // "—" when unset
QString productWebDomain();
// A decimal integer with an optional sign, within 64 bits; anything else gives nothing.
std::optional<qint64> parseBuildNumber(const QString& text);
// The running kernel's version as three numbers (the system whose version a release may require).
SystemVersion runningSystemVersion();

} // namespace vq::support
