/*
 * Pins down the rules an update feed and its releases must meet, mostly with tables of accepted
 * and refused input. UpdateFeed::make() judges the feed's address, and isTrustedURL() judges a
 * download page against that address. UpdateRelease::fromJson() checks that a record is complete
 * and well typed, while isValidRelease() judges its values. classifyRelease() then compares a
 * release with the running build and system.
 */
#include "support/UpdateFeed.h"

#include <gtest/gtest.h>

using namespace vq::support;

TEST(UpdateFeed, AcceptsOnlyPlainHttpsUrls)
{
    struct Case {
        const char* text;
        bool accepted;
    };
    // The scheme may be in either case and a port is allowed. User names, queries, fragments, a
    // missing host and surrounding spaces are refused, not stripped.
    const Case cases[] = {
        {"https://updates.example.org/feed.json", true},
        {"HTTPS://updates.example.org/feed.json", true},
        {"https://updates.example.org:8443/feed.json", true},
        {"http://updates.example.org/feed.json", false},
        {"https://user@updates.example.org/feed.json", false},
        {"https://user:pw@updates.example.org/feed.json", false},
        {"https://updates.example.org/feed.json#top", false},
        {"https://updates.example.org/feed.json?x=1", false},
        {"https:///feed.json", false},
        {" https://updates.example.org/feed.json", false},
        {"https://updates.example.org/feed.json ", false},
        {"", false},
        {"not a url", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UpdateFeed::make(QString::fromUtf8(c.text)).has_value(), c.accepted) << c.text;
    }
    EXPECT_FALSE(UpdateFeed::make(std::nullopt));
}

TEST(UpdateFeed, TrustsSameOriginOrTheProductDomainOnly)
{
    const QString domain = QStringLiteral("example.org");
    struct Case {
        const char* candidate;
        const char* feed;
        bool trusted;
    };
    // There are two ways to be trusted. The same origin means equal scheme, host and port, where
    // letter case is ignored and a missing port equals 443. The product domain covers example.org
    // and hosts below it, but needs the default port on both the page and the feed. A suffix
    // counts only after a dot, so badexample.org is no part of example.org, though it still
    // matches a feed on its own host. A page may carry a fragment, unlike a feed address.
    const Case cases[] = {
        {"https://Updates.Example.ORG/get", "https://updates.example.org:443/feed.json", true},
        {"https://updates.example.org:8443/get", "https://updates.example.org/feed.json", false},
        {"https://other.net:8443/get", "https://other.net/feed.json", false},
        {"https://www.example.org/get", "https://updates.example.org/feed.json", true},
        {"https://example.org/get", "https://updates.example.org/feed.json", true},
        {"https://www.example.org:8443/get", "https://updates.example.org/feed.json", false},
        {"https://www.example.org/get", "https://updates.example.org:8443/feed.json", false},
        {"https://badexample.org/get", "https://updates.example.org/feed.json", false},
        {"https://badexample.org/get", "https://badexample.org/feed.json", true},
        {"https://evil.net/get", "https://updates.example.org/feed.json", false},
        {"https://updates.example.org/get#notes", "https://updates.example.org/feed.json", true},
        {"http://updates.example.org/get", "https://updates.example.org/feed.json", false},
        {"https://a@updates.example.org/get", "https://updates.example.org/feed.json", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isTrustedURL(QUrl(QString::fromUtf8(c.candidate)), QUrl(QString::fromUtf8(c.feed)), domain),
                  c.trusted)
            << c.candidate << " vs " << c.feed;
    }
    // Without a configured domain only the feed's own origin counts.
    EXPECT_FALSE(isTrustedURL(QUrl("https://www.example.org/"), QUrl("https://updates.example.org/f"), QString()));
}

TEST(UpdateFeed, ParsesVersions)
{
    // Missing parts become 0 and leading zeros are dropped, so "007" reads as 7.0.0.
    EXPECT_EQ(parseVersion("1.2.3"), (SystemVersion{1, 2, 3}));
    EXPECT_EQ(parseVersion("007"), (SystemVersion{7, 0, 0}));
    EXPECT_EQ(parseVersion("2.3"), (SystemVersion{2, 3, 0}));
    // Empty parts, a fourth part, signs, letters and spaces are refused, and so is a number too
    // large to hold.
    for (const char* bad :
         {"", "1.2.3.4", "1..2", ".1", "1.", "v1.2", "1.2 ", "-1", "+1", "1.a", "99999999999999999999"}) {
        EXPECT_FALSE(parseVersion(QString::fromUtf8(bad))) << bad;
    }
    EXPECT_FALSE(isOlderSystem({14, 0, 0}, {14, 0, 0}));
    // The required version comes first and the running one second: 14.0.9 is older than 14.1.0
    // because the second part decides before the third. Equal versions are not older.
    EXPECT_TRUE(isOlderSystem({14, 1, 0}, {14, 0, 9}));
    EXPECT_FALSE(isOlderSystem({14, 1, 0}, {15, 0, 0}));
}

TEST(UpdateFeed, ReadsBuildNumbers)
{
    // Unlike a version part, a build number may carry a sign; the limit to positive builds is left
    // to isValidRelease().
    EXPECT_EQ(parseBuildNumber("+42"), 42);
    EXPECT_EQ(parseBuildNumber("-3"), -3);
    EXPECT_EQ(parseBuildNumber("120"), 120);
    // A lone sign, inner spaces, hexadecimal and values beyond 64 bits give no number at all
    // instead of a partial one.
    for (const char* bad : {"1.2", "—", "", "+", "4 2", "99999999999999999999", "0x10"}) {
        EXPECT_FALSE(parseBuildNumber(QString::fromUtf8(bad))) << bad;
    }
}

TEST(UpdateRelease, DecodesOnlyCompleteRecordsAndRoundTrips)
{
    // The unknown key "extra" is ignored, and the keys may come in any order.
    const QByteArray good = R"({"build": 120, "version": "1.4.0", "extra": true,
        "minimumSystemVersion": "6.1", "downloadPage": "https://updates.example.org/get"})";
    const auto release = UpdateRelease::fromJson(good);
    ASSERT_TRUE(release);
    EXPECT_EQ(release->build, 120);
    EXPECT_EQ(release->version, "1.4.0");
    EXPECT_EQ(UpdateRelease::fromJson(release->toJson()), release);

    // Builds past 2^53 stay exact: read through a double, the next two would both be 2^53.
    for (const qint64 build : {qint64(9007199254740993), qint64(9007199254740992), qint64(9223372036854775807)}) {
        const QByteArray text = R"({"build": )" + QByteArray::number(build)
            + R"(, "version": "1", "minimumSystemVersion": "6", "downloadPage": "https://a.org/"})";
        const auto large = UpdateRelease::fromJson(text);
        ASSERT_TRUE(large) << build;
        EXPECT_EQ(large->build, build);
        EXPECT_EQ(UpdateRelease::fromJson(large->toJson())->build, build);
    }

    // The first build is one past the largest qint64 and must be refused, not wrapped or rounded.
    // The others have a build that is text, fractional, missing or far too large, a bad address, a
    // system version given as a number, an array instead of an object, and cut-off text.
    for (
        const char* bad : {
            R"({"build": 9223372036854775808, "version": "1", "minimumSystemVersion": "6", "downloadPage": "https://a.org/"})",
            R"({"build": "120", "version": "1", "minimumSystemVersion": "6", "downloadPage": "https://a.org/"})",
            R"({"build": 1.5, "version": "1", "minimumSystemVersion": "6", "downloadPage": "https://a.org/"})",
            R"({"version": "1", "minimumSystemVersion": "6", "downloadPage": "https://a.org/"})",
            R"({"build": 1, "version": "1", "minimumSystemVersion": "6", "downloadPage": "not a url"})",
            R"({"build": 1, "version": "1", "minimumSystemVersion": 6, "downloadPage": "https://a.org/"})",
            R"({"build": 1e30, "version": "1", "minimumSystemVersion": "6", "downloadPage": "https://a.org/"})",
            R"([1, 2])",
            "{",
        }) {
        EXPECT_FALSE(UpdateRelease::fromJson(bad)) << bad;
    }
}

TEST(UpdateRelease, ValidityAndClassification)
{
    const QUrl feed("https://updates.example.org/feed.json");
    const UpdateRelease base{"1.4.0", 120, "14.1", QUrl("https://updates.example.org/get")};
    EXPECT_TRUE(isValidRelease(base, feed));

    // Changes one field of a fresh copy of the valid release, so a refusal can be traced to that
    // field.
    auto with = [&](auto change) {
        UpdateRelease r = base;
        change(r);
        return isValidRelease(r, feed);
    };
    EXPECT_FALSE(with([](UpdateRelease& r) { r.build = 0; }));
    EXPECT_FALSE(with([](UpdateRelease& r) { r.build = -5; }));
    // This version has 24 characters and passes; the next has one digit more, 25, and fails.
    EXPECT_TRUE(with([](UpdateRelease& r) { r.version = "100000000.100000000.1000"; }));
    EXPECT_FALSE(with([](UpdateRelease& r) { r.version = "100000000.100000000.10000"; }));
    EXPECT_FALSE(with([](UpdateRelease& r) { r.version = "v1.4"; }));
    EXPECT_FALSE(with([](UpdateRelease& r) { r.minimumSystemVersion = "latest"; }));
    EXPECT_FALSE(with([](UpdateRelease& r) { r.downloadPage = QUrl("https://evil.net/get"); }));

    // The build is compared before the system: 13.0.0 is too old for 14.1, yet the answer is up to
    // date because build 120 is already running.
    EXPECT_EQ(classifyRelease(base, 120, {13, 0, 0}).kind, UpdateResultKind::upToDate);
    EXPECT_EQ(classifyRelease(base, 200, {15, 0, 0}).kind, UpdateResultKind::upToDate);
    EXPECT_EQ(classifyRelease(base, 119, {14, 0, 9}).kind, UpdateResultKind::unsupportedSystem);
    // Running exactly the minimum, 14.1.0, is enough, and build 120 is newer than 119.
    const UpdateResult available = classifyRelease(base, 119, {14, 1, 0});
    EXPECT_EQ(available.kind, UpdateResultKind::available);
    EXPECT_EQ(available.release, base);
}
