/*
 * Drives an UpdateController through scheduling, manual requests, alerts, notifications and its
 * cached release. Time comes from a clock the tests advance by hand, while the feed is fetched
 * over a real loopback connection, so a test must let a check settle before it looks at the
 * outcome. Feed serves a release whose build number can change between checks. The fixture holds
 * the preferences, alerts and notifications that the assertions read.
 */
#include "UpdateFixture.h"

#include <gtest/gtest.h>

using namespace vq;
using namespace vq::test;

namespace {

// A feed server whose release build the test can change between checks.
struct Feed {
    // Read again for each request, so a new value takes effect with the next check.
    qint64 build = 200;
    LoopbackHttpsServer server{[this](const QByteArray&) {
        QByteArray body = releaseJson(server.url("/download"));
        // Depends on releaseJson() writing exactly "build":200. With build at 201 the client
        // receives "build":201; if that text were spelled differently, the replacement would
        // silently do nothing.
        body.replace("\"build\":200", "\"build\":" + QByteArray::number(build));
        return httpResponse(200, "application/json", body);
    }};
    QByteArray url() const { return server.url("/feed.json"); }
};

// Advancing the clock can start a check, whose answer arrives in real time, so the wait has to
// follow the advance. When no check is running the wait has nothing to settle.
void advanceAndSettle(Fixture& f, UpdateController& c, double seconds)
{
    f.clock->advance(seconds);
    Fixture::waitUntilIdle(c);
}

} // namespace

TEST(UpdateController, FirstCheckAfterEightSecondsThenNothingForThreeDays)
{
    Fixture f;
    Feed feed;
    auto c = f.controller(feed.url());
    c->start();
    // 7.9 s and then 0.1 s more put the first check exactly at the 8 s mark and show that it does
    // not come early.
    advanceAndSettle(f, *c, 7.9);
    EXPECT_EQ(feed.server.requests, 0);
    advanceAndSettle(f, *c, 0.1);
    EXPECT_EQ(feed.server.requests, 1);
    ASSERT_TRUE(c->available());

    // Hourly ticks (stepping exactly onto each, so the fetch's own time-outs stay ahead): nothing
    // until three days after the success at 8 s, so the 73rd tick checks.
    advanceAndSettle(f, *c, 3600 - 8);
    for (int hour = 2; hour <= 72; ++hour) {
        advanceAndSettle(f, *c, 3600);
    }
    EXPECT_EQ(feed.server.requests, 1);
    advanceAndSettle(f, *c, 3600);
    EXPECT_EQ(feed.server.requests, 2);
    // The same build found twice is announced once.
    EXPECT_EQ(f.notifications->posted.size(), 1);
    EXPECT_EQ(f.notifications->posted[0].title, "Vorquell 有新版");
    EXPECT_EQ(f.notifications->posted[0].body, kReleased);
    EXPECT_TRUE(f.alerts.isEmpty());
}

TEST(UpdateController, SwitchingAutomaticChecksOffAndOn)
{
    Fixture f;
    Feed feed;
    auto c = f.controller(feed.url());
    c->start();
    EXPECT_EQ(f.clock->pendingCount(), 2); // first check and hourly timer

    f.preferences->setValue(UpdateController::kAutomaticChecksKey, false);
    c->reschedule();
    EXPECT_EQ(f.clock->pendingCount(), 0);
    // Three hours would cover both the 8 s first check and several hourly ticks, so zero requests
    // shows that neither survived.
    advanceAndSettle(f, *c, 3 * 3600);
    EXPECT_EQ(feed.server.requests, 0);

    f.preferences->setValue(UpdateController::kAutomaticChecksKey, true);
    c->reschedule();
    // Nothing has been attempted so far, so the check is due at once and does not wait for the
    // hourly timer.
    c->checkIfDue(f.clock->wallTime());
    EXPECT_TRUE(c->checking());
    Fixture::waitUntilIdle(*c);
    EXPECT_EQ(feed.server.requests, 1);
    EXPECT_EQ(f.clock->pendingCount(), 1); // the timer; no new first check
}

TEST(UpdateController, DueRules)
{
    Fixture f;
    auto c = f.controller("https://127.0.0.1:1/feed.json");
    const double now = 1'800'000'000.0;
    struct Case {
        const char* name;
        std::optional<double> attempt, success;
        bool due;
    };
    // Two spacings apply: 900 s after an attempt and 259200 s, three days, after a success. Both
    // limits are inclusive, so 899 is too early and 900 is due. The success cases around three
    // days use an attempt 1000 s ago, already past the first spacing, so the success time alone
    // decides. A time in the future counts as due; otherwise a clock that was set back would hold
    // off checks until it caught up.
    const Case cases[] = {
        {"never checked", {}, {}, true},
        {"attempt 899 s ago", now - 899, {}, false},
        {"attempt 900 s ago", now - 900, {}, true},
        {"attempt in the future", now + 5000, {}, true},
        {"success under three days ago", now - 1000, now - 259199, false},
        {"success three days ago", now - 1000, now - 259200, true},
        {"success in the future", {}, now + 10, true},
        {"non-positive times count as never", -5, 0.0, true},
    };
    for (const Case& k : cases) {
        c->setLastAttemptAt(k.attempt);
        c->setLastSuccessAt(k.success);
        EXPECT_EQ(c->isDue(now), k.due) << k.name;
    }
    f.preferences->setValue(UpdateController::kAutomaticChecksKey, false);
    // With both times cleared a check would be due, so the false result comes from the preference
    // alone.
    c->setLastAttemptAt({});
    c->setLastSuccessAt({});
    EXPECT_FALSE(c->isDue(now));
    f.preferences->setValue(UpdateController::kAutomaticChecksKey, QStringLiteral("yes"));
    EXPECT_TRUE(c->isDue(now)) << "a non-Boolean value reads as on";
}

TEST(UpdateController, ManualRequestJoinsARunningCheckAndIsNeverScheduled)
{
    Fixture f;
    Feed feed;
    auto c = f.controller(feed.url());
    // A success 10 s ago is well inside both spacings, so an automatic check would not run here.
    c->setLastAttemptAt(f.clock->wallTime() - 10);
    c->setLastSuccessAt(f.clock->wallTime() - 10);
    c->checkNow(true); // runs although neither spacing has passed
    // The first request is still waiting for its answer, so this one shares it: one fetch and one
    // alert for two calls.
    c->checkNow(true); // joins
    Fixture::waitUntilIdle(*c);
    EXPECT_EQ(feed.server.requests, 1);
    ASSERT_EQ(f.alerts.size(), 1);
    EXPECT_EQ(f.alerts[0].text, kReleased);
    EXPECT_EQ(f.alerts[0].page, QUrl(feed.server.url("/download")));
    // The alert records build 200 as announced, and that record is what keeps the second half of
    // this test free of notifications.
    EXPECT_EQ(f.preferences->integerValue(UpdateController::kLastAnnouncedBuildKey), 200);

    // An automatic check that a manual request joins reports like a manual one; the alert
    // already covered this build, so no notification follows.
    f.alerts.clear();
    // Cleared so that checkIfDue() really starts a check for the manual request to join.
    c->setLastAttemptAt({});
    c->setLastSuccessAt({});
    c->checkIfDue(f.clock->wallTime());
    c->checkNow(true);
    Fixture::waitUntilIdle(*c);
    EXPECT_EQ(feed.server.requests, 2);
    EXPECT_EQ(f.alerts.size(), 1);
    EXPECT_TRUE(f.notifications->posted.isEmpty());
}

TEST(UpdateController, OutcomesReachTheMenuCacheAndNotification)
{
    Fixture f;
    Feed feed;
    auto c = f.controller(feed.url());
    QList<std::optional<UpdateRelease>> published;
    c->availabilityChanged = [&](const std::optional<UpdateRelease>& r) { published.append(r); };
    QList<bool> checking;
    c->checkingChanged = [&](bool on) { checking.append(on); };

    c->checkIfDue(f.clock->wallTime());
    Fixture::waitUntilIdle(*c);
    // One check gives exactly one start and one end, in that order.
    EXPECT_EQ(checking, (QList<bool>{true, false}));
    ASSERT_EQ(published.size(), 1);
    EXPECT_TRUE(f.preferences->contains(UpdateController::kCachedReleaseKey));
    EXPECT_EQ(f.notifications->delivered.size(), 1);

    // Up to date now: the row goes, the cache goes, the notification is withdrawn.
    feed.build = 100;
    // Build 100 is not newer than the running one, so an empty release is published to take back
    // the earlier offer.
    c->checkNow(true);
    Fixture::waitUntilIdle(*c);
    EXPECT_EQ(published.size(), 2);
    EXPECT_FALSE(published.last());
    EXPECT_FALSE(f.preferences->contains(UpdateController::kCachedReleaseKey));
    EXPECT_TRUE(f.notifications->delivered.isEmpty());
    ASSERT_EQ(f.alerts.size(), 1);
    EXPECT_EQ(f.alerts[0].text, "你使用的已是最新版本。");

    // A release this system is too old for: nothing offered.
    feed.build = 300;
    // The release asks for system 1 and this reports 0.9.0, so build 300 is newer and still not
    // offered.
    c->systemVersion = [] { return SystemVersion{0, 9, 0}; };
    c->checkNow(true);
    Fixture::waitUntilIdle(*c);
    EXPECT_FALSE(c->available());
    EXPECT_EQ(f.alerts.last().text, "有新版 v2.0.0，需要系统 1 或更高版本。");

    // A failed check changes nothing and writes no success time.
    c->systemVersion = [] { return SystemVersion{6, 1, 0}; };
    // A supported system makes build 300 available again, so the success time cleared next had
    // been written by a check that worked.
    c->checkNow(false);
    Fixture::waitUntilIdle(*c);
    ASSERT_TRUE(c->available());
    // Must come before the failing check: with the key gone, finding it afterwards could only mean
    // that the failure had written it.
    c->setLastSuccessAt({});
    auto unreachable = f.controller("https://127.0.0.1:1/feed.json");
    unreachable->checkNow(true);
    Fixture::waitUntilIdle(*unreachable);
    EXPECT_EQ(f.alerts.last().text, kFailed);
    EXPECT_FALSE(f.preferences->contains(UpdateController::kLastSuccessKey));
}

TEST(UpdateController, NotificationPermissionAndClick)
{
    using A = platform::Notifications::Authorization;
    Fixture f;
    Feed feed;

    f.notifications->status = A::denied;
    auto c = f.controller(feed.url());
    c->checkIfDue(f.clock->wallTime());
    Fixture::waitUntilIdle(*c);
    EXPECT_TRUE(c->available()) << "denied notifications still publish to the menu";
    EXPECT_TRUE(f.notifications->posted.isEmpty());
    // The build is not recorded as announced when nothing was shown, so it is not used up by a
    // denied permission.
    EXPECT_EQ(f.preferences->integerValue(UpdateController::kLastAnnouncedBuildKey), 0);

    // Not yet asked: asking once, then posting.
    f.notifications->status = A::notDetermined;
    feed.build = 201;
    c->setLastAttemptAt({});
    c->setLastSuccessAt({});
    c->checkIfDue(f.clock->wallTime());
    Fixture::waitUntilIdle(*c);
    EXPECT_EQ(f.notifications->authorizationRequests, 1);
    ASSERT_EQ(f.notifications->posted.size(), 1);
    EXPECT_EQ(f.preferences->integerValue(UpdateController::kLastAnnouncedBuildKey), 201);

    // A click checks at once and ends in the release alert; opening goes to the browser only.
    c->start();
    f.chooseOpen = true;
    // A click carrying another identifier is ignored; the controller reacts to its own
    // notificationID.
    f.notifications->click(QStringLiteral("someone.else"));
    EXPECT_FALSE(c->checking());
    f.notifications->click(c->notificationID);
    // The click starts a check although the last one has only just finished, so the spacings do
    // not hold it back.
    EXPECT_TRUE(c->checking());
    Fixture::waitUntilIdle(*c);
    ASSERT_EQ(f.alerts.size(), 1);
    EXPECT_EQ(f.workspace->opened(), (QList<QUrl>{QUrl(feed.server.url("/download"))}));
}

TEST(UpdateController, EnablingNotifications)
{
    Fixture f;
    auto none = f.controller("");
    none->enableNotifications();
    ASSERT_EQ(f.alerts.size(), 1);
    EXPECT_EQ(f.alerts[0].text, "更新频道暂未配置。");
    // A manual check with no feed says so: it never claims the version is the latest.
    none->checkNow(true);
    ASSERT_EQ(f.alerts.size(), 2);
    EXPECT_EQ(f.alerts.last().text, "更新频道暂未配置。");

    f.notifications->status = platform::Notifications::Authorization::denied;
    // This controller has a feed address, so the message about a missing feed no longer applies
    // and the denied permission is what gets reported.
    auto c = f.controller("https://127.0.0.1:1/feed.json");
    c->enableNotifications();
    EXPECT_EQ(f.alerts.last().text, "请在系统设置的「通知」中允许 Vorquell。");
}

TEST(UpdateController, RestoresOnlyACachedReleaseThatStillApplies)
{
    const QByteArray feedUrl = "https://127.0.0.1:4443/feed.json";
    const UpdateRelease release{"2.0.0", 200, "1", QUrl("https://127.0.0.1:4443/download")};
    struct Case {
        const char* name;
        QByteArray cached;
        QByteArray feed;
        qint64 running;
        bool kept;
    };
    // The cached release is build 200 from port 4443. Running build 100 keeps it, while running
    // 200 means it is no longer newer. A feed on port 5443 is another origin, so the cached
    // download page stops being trusted. The last case is JSON cut off in the middle.
    const Case cases[] = {
        {"still newer", release.toJson(), feedUrl, 100, true},
        {"installed meanwhile", release.toJson(), feedUrl, 200, false},
        {"other feed origin", release.toJson(), "https://127.0.0.1:5443/feed.json", 100, false},
        {"no feed", release.toJson(), "", 100, false},
        {"garbage", "{\"version\":", feedUrl, 100, false},
    };
    for (const Case& k : cases) {
        Fixture f;
        // Stored before the controller is made, because the result is checked straight after
        // construction, with no call to start().
        f.preferences->setValue(UpdateController::kCachedReleaseKey, k.cached);
        auto c = f.controller(k.feed, k.running);
        EXPECT_EQ(c->available().has_value(), k.kept) << k.name;
        // A cached release that is rejected is also removed from the preferences, so it is not
        // considered again at the next start.
        EXPECT_EQ(f.preferences->contains(UpdateController::kCachedReleaseKey), k.kept) << k.name;
        if (k.kept) {
            EXPECT_EQ(c->available(), release);
            // Republished to the shell when the controller starts.
            std::optional<UpdateRelease> published;
            // Set before start(), since that call does the publishing.
            c->availabilityChanged = [&](const std::optional<UpdateRelease>& r) { published = r; };
            c->start();
            EXPECT_EQ(published, release);
        }
    }
}
