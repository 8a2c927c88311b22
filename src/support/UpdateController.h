#pragma once

#include "support/UpdateFeed.h"

#include <QObject>
#include <QPointer>
#include <QSslConfiguration>

#include <functional>
#include <optional>

namespace vq::support {

class UpdateFetch;

// Decides when to look for a new release, runs at most one check at a time, and tells the user
// once per build. Nothing it downloads is ever run: the outcome is at most a link to a page.
// Lives on the main thread; time comes from the injectable clock.
class UpdateController : public QObject {
    Q_OBJECT
public:
    static constexpr double kFirstCheckDelay = 8.0;
    static constexpr double kTimerInterval = 3600.0;
    static constexpr double kAttemptSpacing = 900.0;

    static const QString kAutomaticChecksKey;
    static const QString kLastAttemptKey;
    static const QString kLastSuccessKey;
    static const QString kCachedReleaseKey;
    static const QString kLastAnnouncedBuildKey;

    // Shows the update alert; calls dismissed(openChosen) once the user closed it.
    using AlertPresenter = std::function<void(const QString& text, const std::optional<QUrl>& downloadPage,
                                              std::function<void(bool)> dismissed)>;

    // buildOverride replaces the build number of this program (it decides which cached release
    // still applies, so it is known before the cache is read).
    explicit UpdateController(std::optional<UpdateFeed> feed = UpdateFeed::make(bundleUpdateFeedURLString()),
                              std::optional<qint64> buildOverride = std::nullopt, QObject* parent = nullptr);
    ~UpdateController() override;

    // What the shell uses.
    std::function<void(const std::optional<UpdateRelease>&)> availabilityChanged;
    std::function<void(bool)> checkingChanged;
    std::optional<UpdateRelease> available() const { return m_available; }
    bool checking() const { return m_checking; }
    bool hasFeed() const { return m_feed.has_value(); }

    void start();
    void reschedule();
    bool automaticChecksEnabled() const;
    bool isDue(double now) const;
    void checkIfDue(double now);
    void checkNow(bool manual);
    void enableNotifications();
    // The release alert for the shell's "update available" menu row.
    void presentReleaseAlert(const UpdateRelease& release);

    void setLastAttemptAt(std::optional<double> time);
    void setLastSuccessAt(std::optional<double> time);
    std::optional<qint64> runningBuild() const;

    // Seams; the defaults are the real ones.
    std::optional<qint64> buildOverride;
    double interval = 259200.0;
    QString notificationID = QStringLiteral("vorquell.update.available");
    std::function<SystemVersion()> systemVersion = runningSystemVersion;
    // Empty: the system's, asked for when a check runs (asking loads the TLS libraries).
    std::optional<QSslConfiguration> tlsConfiguration;
    AlertPresenter presentUpdateAlert;

private:
    void restoreCachedRelease();
    void beginCheck();
    void finishCheck(std::optional<UpdateResult> result);
    void cacheRelease(const std::optional<UpdateRelease>& release);
    void setAvailable(const std::optional<UpdateRelease>& release);
    void announce(const UpdateRelease& release);
    void post(const UpdateRelease& release);
    void cancelLaunchCheck();
    void cancelTimer();
    std::optional<double> storedTime(const QString& key) const;
    void showAlert(const QString& text, const std::optional<QUrl>& page, std::function<void(bool)> dismissed = {});

    std::optional<UpdateFeed> m_feed;
    quint64 m_timer = 0;
    quint64 m_launchCheckTask = 0;
    bool m_manualRequested = false;
    bool m_checking = false;
    bool m_started = false;
    std::optional<UpdateRelease> m_available;
    quint64 m_checkId = 0;
    QPointer<UpdateFetch> m_fetch;
};

} // namespace vq::support
