/*
 * Supplies what an update check needs in a test: fake services, a sample release, and controllers
 * whose alerts land in a list instead of on screen. A test builds the fixture, takes a controller
 * from it, starts a check, pumps the event loop until the check ends and then reads the alerts and
 * preferences. The alert callback points back into the fixture, so the fixture must outlive its
 * controllers.
 */
#pragma once

#include "TestTls.h"

#include "platform/FakeClock.h"
#include "platform/FakeNotifications.h"
#include "platform/FakeWorkspace.h"
#include "platform/Preferences.h"
#include "platform/Services.h"
#include "support/UpdateController.h"
#include "support/UpdateFetch.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

namespace vq::test {

using namespace vq::support;

inline const QString kFailed = QStringLiteral("暂时无法检查更新，请稍后重试。");
// The version here has to follow the one in releaseJson.
inline const QString kReleased = QStringLiteral("Vorquell v2.0.0 已发布。");

// Build 200 lies above the fixture's default running build of 100, and minimum system 1 below its
// 6.1.0, so the release counts as a usable update. The page is inserted unescaped and must hold no
// quotes or backslashes.
inline QByteArray releaseJson(const QByteArray& page)
{
    return R"({"version":"2.0.0","build":200,"minimumSystemVersion":"1","downloadPage":")" + page + R"("})";
}

struct Alert {
    QString text;
    std::optional<QUrl> page;
};

struct Fixture {
    std::shared_ptr<platform::FakeClock> clock = std::make_shared<platform::FakeClock>();
    std::shared_ptr<platform::MemoryPreferences> preferences = std::make_shared<platform::MemoryPreferences>();
    std::shared_ptr<platform::FakeNotifications> notifications = std::make_shared<platform::FakeNotifications>();
    std::shared_ptr<platform::FakeWorkspace> workspace = std::make_shared<platform::FakeWorkspace>();
    // The guards are initialised from the fakes, which must therefore stay declared above them.
    platform::ScopedService<platform::Clock> g1{clock};
    platform::ScopedService<platform::Preferences> g2{preferences};
    platform::ScopedService<platform::Notifications> g3{notifications};
    platform::ScopedService<platform::Workspace> g4{workspace};
    QList<Alert> alerts;
    bool chooseOpen = false;

    std::unique_ptr<UpdateController> controller(const QByteArray& feed, qint64 runningBuild = 100)
    {
        auto c = std::make_unique<UpdateController>(UpdateFeed::make(QString::fromUtf8(feed)), runningBuild);
        c->systemVersion = [] { return SystemVersion{6, 1, 0}; };
        c->tlsConfiguration = test::TestCertificates::get().clientConfiguration();
        // Answers at once, as if the user had dismissed the alert; true is passed only when
        // chooseOpen is set and the alert carries a page.
        c->presentUpdateAlert = [this](const QString& text, const std::optional<QUrl>& page,
                                       std::function<void(bool)> dismissed) {
            alerts.append({text, page});
            dismissed(chooseOpen && page);
        };
        return c;
    }

    // Waits for readiness, not for a time: the check ends when `checking` turns off.
    static void waitUntilIdle(UpdateController& c)
    {
        QDeadlineTimer guard(30000);
        while (c.checking() && !guard.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        }
        // A failure here returns from this helper alone; the calling test runs on.
        ASSERT_FALSE(c.checking()) << "the check never ended";
    }
};

} // namespace vq::test
