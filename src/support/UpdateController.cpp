/*
 * Carries an update check from its trigger to what the user sees. The launch task, the repeating
 * timer and manual requests all end in beginCheck(), which starts one fetch; its answer goes to
 * finishCheck(), which updates the cached release and then shows an alert for a manual check or
 * posts a notification for an automatic one. Check times, the cached release and the last
 * announced build live in the preferences, so they outlast the process. The owner assigns its
 * callbacks first and then calls start().
 */
#include "support/UpdateController.h"

#include "foundation/Localized.h"
#include "foundation/Weakly.h"
#include "platform/Clock.h"
#include "platform/Notifications.h"
#include "platform/Preferences.h"
#include "platform/Services.h"
#include "platform/Workspace.h"
#include "support/PrivateExchange.h"
#include "support/SupportLog.h"
#include "support/SupportSettings.h"
#include "support/UpdateFetch.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <cmath>

namespace vq::support {

const QString UpdateController::kAutomaticChecksKey = SupportSettings::automaticUpdateChecks.key;
const QString UpdateController::kLastAttemptKey = QStringLiteral("vorQuell.lastUpdateCheckAttemptAt");
const QString UpdateController::kLastSuccessKey = QStringLiteral("vorQuell.lastUpdateCheckSuccessAt");
const QString UpdateController::kCachedReleaseKey = QStringLiteral("vorQuell.cachedAvailableUpdate");
const QString UpdateController::kLastAnnouncedBuildKey = SupportSettings::lastAnnouncedUpdateBuild.key;

namespace {

platform::Clock& clock()
{
    return platform::service<platform::Clock>();
}

platform::Preferences& preferences()
{
    return platform::service<platform::Preferences>();
}

platform::Notifications& notifications()
{
    return platform::service<platform::Notifications>();
}

QString releaseText(const UpdateRelease& release)
{
    return foundation::localized(QStringLiteral("Vorquell {0} 已发布。"), {QStringLiteral("v") + release.version});
}

// The default alert: application-modal, and the download page opens in the browser only on request.
void messageBoxAlert(const QString& text, const std::optional<QUrl>& page, std::function<void(bool)> dismissed)
{
    auto* box = new QMessageBox(QMessageBox::Information, foundation::localized(QStringLiteral("Vorquell 更新")), text);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::ApplicationModal);
    QPushButton* open = nullptr;
    if (page) {
        open = box->addButton(foundation::localized(QStringLiteral("打开下载页")), QMessageBox::AcceptRole);
    }
    QPushButton* close = box->addButton(foundation::localized(QStringLiteral("关闭")), QMessageBox::RejectRole);
    // Without a page there is no download button, so closing becomes the default.
    box->setDefaultButton(open ? open : close);
    QObject::connect(box, &QMessageBox::finished, box, [box, open, dismissed = std::move(dismissed)] {
        if (dismissed) {
            // Testing open first matters when there is no page: clickedButton() may be null as
            // well, and two null pointers would compare equal.
            dismissed(open && box->clickedButton() == open);
        }
    });
    // open() returns at once instead of running a nested event loop; the choice arrives later
    // through finished().
    box->open();
    box->raise();
    box->activateWindow();
}

} // namespace

UpdateController::UpdateController(std::optional<UpdateFeed> feed, std::optional<qint64> buildOverride, QObject* parent)
    : QObject(parent), buildOverride(buildOverride), m_feed(std::move(feed))
{
    presentUpdateAlert = messageBoxAlert;
    // Needs buildOverride and m_feed, which the initialiser list has set by now. A systemVersion
    // replaced after construction comes too late for this decision.
    restoreCachedRelease();
}

UpdateController::~UpdateController()
{
    cancelLaunchCheck();
    cancelTimer();
    // Deleted here rather than with the other QObject children, so the fetch is gone while the
    // controller's members still exist. If it was deleted earlier, the QPointer is null and this
    // does nothing.
    delete m_fetch;
}

std::optional<qint64> UpdateController::runningBuild() const
{
    if (buildOverride) {
        return buildOverride;
    }
    // A build text that is not a number, such as the dash for an unset one, gives no build, and
    // then neither automatic nor manual checks run.
    return parseBuildNumber(bundleBuildString());
}

bool UpdateController::automaticChecksEnabled() const
{
    const auto value = preferences().value(kAutomaticChecksKey);
    // A missing value, or one that is not a boolean, counts as enabled, in line with the setting's
    // default; a stored false is what turns checks off.
    return !value || value->typeId() != QMetaType::Bool || value->toBool();
}

std::optional<double> UpdateController::storedTime(const QString& key) const
{
    const auto value = preferences().value(key);
    // Text, zero, negative and non-finite values count as no stored time, so a damaged entry
    // cannot hold back a check in isDue().
    if (!value || (value->typeId() != QMetaType::Double && value->typeId() != QMetaType::LongLong)) {
        return std::nullopt;
    }
    const double time = value->toDouble();
    if (!std::isfinite(time) || time <= 0) {
        return std::nullopt;
    }
    return time;
}

void UpdateController::setLastAttemptAt(std::optional<double> time)
{
    time ? preferences().setValue(kLastAttemptKey, *time) : preferences().remove(kLastAttemptKey);
}

void UpdateController::setLastSuccessAt(std::optional<double> time)
{
    time ? preferences().setValue(kLastSuccessKey, *time) : preferences().remove(kLastSuccessKey);
}

void UpdateController::start()
{
    // A second call must not connect to activated again, or one click would be handled twice.
    if (!m_feed || m_started) {
        return;
    }
    m_started = true;
    connect(&notifications(), &platform::Notifications::activated, this, [this](const QString& identifier) {
        // A click on our notification: a fresh check that ends in the release alert.
        if (identifier == notificationID) {
            checkNow(true);
        }
    });
    // The constructor restored this release before the owner could assign availabilityChanged, so
    // it is reported here.
    if (m_available && availabilityChanged) {
        availabilityChanged(m_available);
    }
    // This test comes after the connection above, so a click on a notification still works with
    // automatic checks off.
    if (!automaticChecksEnabled()) {
        return;
    }
    reschedule();
    cancelLaunchCheck();
    // The delayed task goes through checkIfDue(), so restarting the program within 900 seconds of
    // the last attempt starts no new check.
    m_launchCheckTask = clock().after(kFirstCheckDelay, foundation::weakly(*this, [](UpdateController& updates) {
                                          updates.m_launchCheckTask = 0;
                                          updates.checkIfDue(clock().wallTime());
                                      }));
}

void UpdateController::cancelLaunchCheck()
{
    clock().cancel(m_launchCheckTask);
    m_launchCheckTask = 0;
}

void UpdateController::cancelTimer()
{
    clock().cancel(m_timer);
    m_timer = 0;
}

// Brings the timer in line with the preference, so it has to be called when that changes.
// Switching checks off also cancels a pending launch check. With a timer already running nothing
// happens, so repeated calls do not push the next tick further away.
void UpdateController::reschedule()
{
    if (!m_feed || !automaticChecksEnabled()) {
        cancelLaunchCheck();
        cancelTimer();
        return;
    }
    if (m_timer == 0) {
        m_timer = clock().every(kTimerInterval, foundation::weakly(*this, [](UpdateController& updates) {
                                    updates.checkIfDue(clock().wallTime());
                                }));
    }
}

// Applies two waits: 900 seconds after any attempt, and interval (259200 seconds, three days)
// after a success. With a success at 1000, a check at 200000 is not due because 199000 is below
// 259200. With just a failed attempt at 1000, a check at 1900 is due, since 900 is no longer below
// the spacing.
bool UpdateController::isDue(double now) const
{
    if (!automaticChecksEnabled() || m_checking) {
        return false;
    }
    // A stored time in the future (the clock was set back) never blocks a check.
    if (const auto attempt = storedTime(kLastAttemptKey)) {
        const double since = now - *attempt;
        if (since >= 0 && since < kAttemptSpacing) {
            return false;
        }
    }
    if (const auto success = storedTime(kLastSuccessKey)) {
        const double since = now - *success;
        if (since >= 0 && since < interval) {
            return false;
        }
    }
    return true;
}

void UpdateController::checkIfDue(double now)
{
    // isDue() knows nothing of the feed or the build; both are tested here because beginCheck()
    // dereferences them without asking.
    if (!isDue(now) || !m_feed || !runningBuild() || m_checking) {
        return;
    }
    beginCheck();
}

void UpdateController::checkNow(bool manual)
{
    if (!m_feed || !runningBuild()) {
        // Nothing was checked: saying the version is the latest would be a result never found.
        if (manual) {
            showAlert(foundation::localized(QStringLiteral("更新频道暂未配置。")), std::nullopt);
        }
        return;
    }
    if (manual) {
        // Set before the m_checking test, so a request made during an automatic check joins it and
        // that check's answer is shown as an alert.
        m_manualRequested = true;
    }
    if (m_checking) {
        return;
    }
    beginCheck();
}

// Callers must have made sure that there is a feed and a running build and that no check is under
// way.
void UpdateController::beginCheck()
{
    m_checking = true;
    if (checkingChanged) {
        checkingChanged(true);
    }
    // Written before the fetch starts, so a check that fails, or is cut short when the program
    // ends, also counts for the attempt spacing.
    setLastAttemptAt(clock().wallTime());
    const quint64 id = ++m_checkId;
    m_fetch = new UpdateFetch(m_feed->url, *runningBuild(), systemVersion(),
                              tlsConfiguration.value_or(exchangeTlsConfiguration()),
                              foundation::weakly(*this,
                                                 [id](UpdateController& updates, std::optional<UpdateResult> result) {
                                                     if (id != updates.m_checkId) {
                                                         return; // a stale answer
                                                     }
                                                     // The callback may be running inside the fetch
                                                     // itself, so its deletion waits for the event loop.
                                                     if (updates.m_fetch) {
                                                         updates.m_fetch->deleteLater();
                                                     }
                                                     updates.finishCheck(std::move(result));
                                                 }),
                              this);
    m_fetch->start();
}

void UpdateController::finishCheck(std::optional<UpdateResult> result)
{
    // Both flags are cleared before checkingChanged runs. A check requested from inside that
    // callback therefore starts anew and keeps its own manual flag.
    const bool manual = std::exchange(m_manualRequested, false);
    if (std::exchange(m_checking, false) && checkingChanged) {
        checkingChanged(false);
    }
    // No result means the check failed. The old success time and the known release stay, so after
    // a failed automatic check the 900 second spacing, not the three-day interval, decides when
    // the next one is due.
    if (!result) {
        if (manual) {
            showAlert(foundation::localized(QStringLiteral("暂时无法检查更新，请稍后重试。")), std::nullopt);
        }
        return;
    }
    setLastSuccessAt(clock().wallTime());
    switch (result->kind) {
    case UpdateResultKind::available: {
        // This kind must come with a release, as classifyRelease() returns it; the dereference is
        // not tested.
        const UpdateRelease release = *result->release;
        cacheRelease(release);
        // Has to precede announce(), because post() compares the release with m_available and
        // would drop it otherwise.
        setAvailable(release);
        if (!manual) {
            // Asked again because the preference may have been switched off while the check ran.
            if (automaticChecksEnabled()) {
                announce(release);
            }
        } else {
            // The build is recorded once the alert is closed, whichever button was used, so later
            // automatic checks post no notification for it.
            showAlert(releaseText(release), release.downloadPage,
                      foundation::weakly(*this, [build = release.build](UpdateController&, bool) {
                          preferences().setValue(kLastAnnouncedBuildKey, build);
                      }));
        }
        break;
    }
    case UpdateResultKind::unsupportedSystem:
        cacheRelease(std::nullopt);
        setAvailable(std::nullopt);
        if (manual) {
            showAlert(foundation::localized(
                          QStringLiteral("有新版 {0}，需要系统 {1} 或更高版本。"),
                          {QStringLiteral("v") + result->release->version, result->release->minimumSystemVersion}),
                      std::nullopt);
        }
        break;
    case UpdateResultKind::upToDate:
        cacheRelease(std::nullopt);
        setAvailable(std::nullopt);
        if (manual) {
            showAlert(foundation::localized(QStringLiteral("你使用的已是最新版本。")), std::nullopt);
        }
        break;
    }
}

void UpdateController::restoreCachedRelease()
{
    const auto data = preferences().dataValue(kCachedReleaseKey);
    if (!data) {
        // The key can exist while dataValue() yields nothing; such an entry is removed instead of
        // being met again at the next launch.
        if (preferences().contains(kCachedReleaseKey)) {
            preferences().remove(kCachedReleaseKey);
        }
        return;
    }
    const auto build = runningBuild();
    const auto release = UpdateRelease::fromJson(*data);
    // The cached release is judged afresh, since the program, the system or the feed may have
    // changed since it was stored. If build 120 was cached and build 120 is now running, it
    // classifies as upToDate and is dropped.
    if (build && m_feed && release && isValidRelease(*release, m_feed->url)
        && classifyRelease(*release, *build, systemVersion()).kind == UpdateResultKind::available) {
        m_available = release;
        return;
    }
    qCInfo(lcSupport) << "dropping the cached release: it no longer applies";
    preferences().remove(kCachedReleaseKey);
}

void UpdateController::cacheRelease(const std::optional<UpdateRelease>& release)
{
    if (release) {
        preferences().setValue(kCachedReleaseKey, release->toJson());
    } else {
        preferences().remove(kCachedReleaseKey);
    }
}

void UpdateController::setAvailable(const std::optional<UpdateRelease>& release)
{
    // An unchanged release stops here, so repeated checks with the same answer do not call
    // availabilityChanged again.
    if (release == m_available) {
        return;
    }
    m_available = release;
    if (!release) {
        // A notification still on display would otherwise offer a release that no longer applies.
        notifications().withdraw(notificationID);
    }
    if (availabilityChanged) {
        availabilityChanged(release);
    }
}

void UpdateController::announce(const UpdateRelease& release)
{
    // With 41 recorded, build 41 is skipped and build 42 is announced.
    if (preferences().integerValue(kLastAnnouncedBuildKey) >= release.build) {
        return;
    }
    notifications().authorization(
        foundation::weakly(*this, [release](UpdateController& updates, platform::Notifications::Authorization status) {
            using A = platform::Notifications::Authorization;
            // A status other than these two ends quietly, because an automatic check should not
            // interrupt the user.
            if (status == A::authorized) {
                updates.post(release);
            } else if (status == A::notDetermined) {
                notifications().requestAuthorization(
                    true, foundation::weakly(updates, [release](UpdateController& asked, bool granted) {
                        if (granted) {
                            asked.post(release);
                        }
                    }));
            }
        }));
}

void UpdateController::post(const UpdateRelease& release)
{
    // The answer may come late: only a release that still applies is announced.
    if (!automaticChecksEnabled() || m_available != release) {
        return;
    }
    platform::NotificationRequest request;
    // The fixed identifier is what start() compares on a click and what setAvailable() withdraws.
    request.identifier = notificationID;
    request.title = foundation::localized(QStringLiteral("Vorquell 有新版"));
    request.body = releaseText(release);
    request.sound = true;
    // The callback captures the build and not the controller, so it can record the number even
    // after the controller is gone. A refused notification leaves the old number, and the next
    // successful automatic check tries again.
    notifications().post(request, [build = release.build](bool accepted) {
        if (accepted) {
            preferences().setValue(kLastAnnouncedBuildKey, build);
        } else {
            qCInfo(lcSupport) << "the update notification was not accepted";
        }
    });
}

void UpdateController::enableNotifications()
{
    if (!m_feed) {
        showAlert(foundation::localized(QStringLiteral("更新频道暂未配置。")), std::nullopt);
        return;
    }
    notifications().requestAuthorization(
        false, foundation::weakly(*this, [](UpdateController& updates, bool granted) {
            if (!granted) {
                updates.showAlert(foundation::localized(QStringLiteral("请在系统设置的「通知」中允许 Vorquell。")),
                                  std::nullopt);
                return;
            }
            // A release found before permission was given gets its notification now; announce()
            // still skips a build already recorded.
            if (updates.automaticChecksEnabled() && updates.m_available) {
                updates.announce(*updates.m_available);
            }
        }));
}

void UpdateController::presentReleaseAlert(const UpdateRelease& release)
{
    showAlert(releaseText(release), release.downloadPage);
}

void UpdateController::showAlert(const QString& text, const std::optional<QUrl>& page,
                                 std::function<void(bool)> dismissed)
{
    // Without a presenter nothing is shown and dismissed is not called, so no build gets recorded
    // as announced.
    if (!presentUpdateAlert) {
        return;
    }
    presentUpdateAlert(text, page, [page, dismissed = std::move(dismissed)](bool openChosen) {
        // The page is opened here, so a replacement presenter just has to report the user's
        // choice.
        if (openChosen && page && !platform::service<platform::Workspace>().openUrl(*page)) {
            qCWarning(lcSupport) << "could not open the download page";
        }
        if (dismissed) {
            dismissed(openChosen);
        }
    });
}

} // namespace vq::support
