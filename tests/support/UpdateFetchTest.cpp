// The feed fetched from a loopback HTTPS server that only this test's CA vouches for.
#include "UpdateFixture.h"

#include <gtest/gtest.h>

using namespace vq;
using namespace vq::support;
using namespace vq::test;
using test::httpResponse;
using test::LoopbackHttpsServer;

// Runs a forced check for each row with its own server and fixture, then compares the outcome in
// four places: the alert text, the release on offer and the two stored keys.
TEST(UpdateFetch, JudgesTheResponse)
{
    struct Case {
        const char* name;
        std::function<LoopbackHttpsServer::Response(const QByteArray& page)> answer;
        bool succeeds;
    };
    // Pads a valid release with trailing spaces, which JSON allows, so the rows around the limit
    // differ in length and nothing else. The size asked for must exceed the unpadded length to
    // come out exact.
    auto sized = [](const QByteArray& page, qsizetype size) {
        QByteArray body = releaseJson(page);
        body.append(QByteArray(size - body.size(), ' '));
        return body;
    };
    // The size limit is bracketed: 16,384 bytes pass and 16,385 fail, whether the length is
    // announced or left out. A check of the header alone would not satisfy the unannounced rows.
    const Case cases[] = {
        {"200 json", [](auto& p) { return httpResponse(200, "application/json", releaseJson(p)); }, true},
        {"json with parameters",
         [](auto& p) { return httpResponse(200, "Application/JSON; charset=utf-8", releaseJson(p)); }, true},
        {"203", [](auto& p) { return httpResponse(203, "application/json", releaseJson(p)); }, false},
        {"304", [](auto& p) { return httpResponse(304, "application/json", releaseJson(p)); }, false},
        {"text/plain", [](auto& p) { return httpResponse(200, "text/plain", releaseJson(p)); }, false},
        {"no type", [](auto& p) { return httpResponse(200, "", releaseJson(p)); }, false},
        {"16384 bytes", [&](auto& p) { return httpResponse(200, "application/json", sized(p, 16384)); }, true},
        {"16385 bytes announced", [&](auto& p) { return httpResponse(200, "application/json", sized(p, 16385)); },
         false},
        {"16385 bytes unannounced",
         [&](auto& p) { return httpResponse(200, "application/json", sized(p, 16385), {}, false); }, false},
        {"1 MB unannounced",
         [&](auto& p) { return httpResponse(200, "application/json", sized(p, 1 << 20), {}, false); }, false},
        {"not json", [](auto&) { return httpResponse(200, "application/json", "<html>"); }, false},
        {"untrusted page",
         [](auto&) { return httpResponse(200, "application/json", releaseJson("https://evil.example/x")); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        QByteArray page;
        // The handler holds page by reference and reads it when a request arrives, because the
        // server's address is known only after construction. The page must be filled in before
        // checkNow.
        LoopbackHttpsServer server([&](const QByteArray&) { return c.answer(page); });
        page = server.url("/download");
        auto controller = f.controller(server.url("/feed.json"));
        controller->checkNow(true);
        Fixture::waitUntilIdle(*controller);
        ASSERT_EQ(f.alerts.size(), 1);
        EXPECT_EQ(f.alerts[0].text, c.succeeds ? kReleased : kFailed);
        EXPECT_EQ(controller->available().has_value(), c.succeeds);
        EXPECT_EQ(f.preferences->contains(UpdateController::kLastSuccessKey), c.succeeds);
        // An attempt is recorded whatever its outcome; the success key above appears for accepted
        // answers alone.
        EXPECT_TRUE(f.preferences->contains(UpdateController::kLastAttemptKey));
    }
}

TEST(UpdateFetch, FollowsRedirectsOnlyWithinTheFeedsOrigin)
{
    // Lives outside the loop, so its request count adds up over the rows: one stray request fails
    // its own row and those after it.
    LoopbackHttpsServer other([](const QByteArray&) { return httpResponse(200, "application/json", "{}"); });
    struct Case {
        const char* name;
        QByteArray location; // "SELF" is replaced by the feed server's origin
        bool succeeds;
    };
    const QByteArray otherPort = other.url("/feed.json");
    const Case cases[] = {
        {"same origin, other path", "SELF/moved.json", true},
        {"other port", otherPort, false},
        {"other host name", "https://localhost:PORT/moved.json", false},
        {"fragment", "SELF/moved.json#x", false},
        {"plain http", "http://127.0.0.1:PORT/moved.json", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        QByteArray origin;
        QByteArray port;
        LoopbackHttpsServer server([&](const QByteArray& path) {
            // Other paths get a valid release, so the fragment row cannot fail for want of a good
            // target: its redirect itself has to be refused.
            if (path == "/feed.json") {
                QByteArray location = c.location;
                // The localhost row receives the feed server's own port, which leaves the host
                // name as the difference. The other server's address contains neither word and
                // passes through unchanged.
                location.replace("SELF", origin).replace("PORT", port);
                return httpResponse(302, "text/html", "", "Location: " + location);
            }
            return httpResponse(200, "application/json", releaseJson(origin + "/download"));
        });
        origin = server.url("");
        port = QByteArray::number(server.port());
        auto controller = f.controller(server.url("/feed.json"));
        controller->checkNow(true);
        Fixture::waitUntilIdle(*controller);
        ASSERT_EQ(f.alerts.size(), 1);
        EXPECT_EQ(f.alerts[0].text, c.succeeds ? kReleased : kFailed);
        EXPECT_EQ(other.requests, 0);
    }
}

TEST(UpdateFetch, GivesUpOnASlowBodyAndOnAServerTheCaDoesNotVouchFor)
{
    Fixture f;
    LoopbackHttpsServer server([](const QByteArray&) {
        auto response = httpResponse(200, "application/json", "{\"version\":");
        // The body is 11 bytes long, so announcing 200 leaves the client waiting for 189 more. The
        // replaced text must match the real length, or the header stays as it was and the body
        // counts as complete.
        response.head.replace("Content-Length: 11", "Content-Length: 200");
        response.stallAfterBody = true;
        return response;
    });
    auto controller = f.controller(server.url("/feed.json"));
    bool responded = false;
    QObject::connect(&server, &LoopbackHttpsServer::responded, [&] { responded = true; });
    controller->checkNow(true);
    // The partial answer must be out before the fake clock moves, so that the timeout below meets
    // a response already under way. This guard runs on real time.
    QDeadlineTimer guard(30000);
    while (!responded && !guard.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    ASSERT_TRUE(responded);
    // The server sent part of the body and stalls: only the idle limit ends the check.
    EXPECT_TRUE(controller->checking());
    f.clock->advance(UpdateFetch::kIdleTimeout);
    Fixture::waitUntilIdle(*controller);
    ASSERT_EQ(f.alerts.size(), 1);
    EXPECT_EQ(f.alerts[0].text, kFailed);

    // The same server without the test CA in the trust store: refused before any request is read.
    f.alerts.clear();
    LoopbackHttpsServer good([](const QByteArray&) { return httpResponse(200, "application/json", "{}"); });
    auto untrusting = f.controller(good.url("/feed.json"));
    // Must come after the fixture's controller(), which installs the test CA's configuration; this
    // overwrites it.
    untrusting->tlsConfiguration = QSslConfiguration::defaultConfiguration();
    untrusting->checkNow(true);
    Fixture::waitUntilIdle(*untrusting);
    ASSERT_EQ(f.alerts.size(), 1);
    EXPECT_EQ(f.alerts[0].text, kFailed);
    // The alert alone would not tell a refused handshake from a refused body; the zero count does.
    EXPECT_EQ(good.requests, 0);
}
