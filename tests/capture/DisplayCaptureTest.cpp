/*
 * Runs the display capture functions against an in-memory backend and made-up screens, so that
 * target lists, picture sizes and window exclusions can be checked without a real desktop. A test
 * first loads the fake with displays, windows and a front-to-back window order, then calls the
 * function and reads both its result and the requests the fake recorded. The recorded requests are
 * cumulative within a test, which is why several checks look at the last one or at totals. Screens
 * are given in points with y going up, displays and windows in pixels with y going down.
 */
#include "capture/DisplayCapture.h"
#include "foundation/PirkError.h"
#include "platform/FakeScreenCapture.h"
#include "platform/FakeScreens.h"

#include <gtest/gtest.h>

using namespace vq;
using namespace vq::capture;
using platform::CaptureDisplay;
using platform::CaptureWindow;
using platform::CaptureWindowOwner;
using platform::FakeScreenCapture;
using platform::FakeScreens;

namespace {

// Has to differ from the other pids used here, 100 and 7, or foreign windows would count as the
// app's own.
constexpr qint64 kOwnPid = 4242;

// The default title and the app name carry spaces and a newline on purpose, so that a test
// expecting "Title" and "App" also proves the trimming. Passing nullopt as pid leaves the window
// without an owner.
CaptureWindow window(quint32 id, QRect pixels, std::optional<qint64> pid = 100, int layer = 0,
                     std::optional<QString> title = QStringLiteral("  Title \n"))
{
    CaptureWindow w;
    w.windowID = id;
    w.pixelFrame = pixels;
    w.title = title;
    w.layer = layer;
    w.onScreen = true;
    if (pid) {
        w.owner = CaptureWindowOwner{*pid, QStringLiteral(" App\n")};
    }
    return w;
}

// A null number makes a screen that does not say which display it belongs to.
platform::ScreenRef screen(std::optional<quint32> number, QRectF frame, double scale = 1.0)
{
    return std::make_shared<const platform::ScreenInfo>(FakeScreens::display(number, frame, scale));
}

QList<quint32> ids(const QList<TargetWindow>& windows)
{
    QList<quint32> result;
    for (const auto& w : windows) {
        result.append(w.windowID);
    }
    return result;
}

} // namespace

// The case 10.25 x 10.75 at scale 2 gives 20.5 and 21.5, expected as 21 and 22; rounding halves to
// even would give 20 for the first. In 100.3 x 50.2 the sides become 200.6 and 100.4, so one goes
// up and the other down.
TEST(CapturePixelSize, RoundsEachSideHalvesAwayFromZero)
{
    struct Case {
        QSizeF points;
        double scale;
        QSize pixels;
    } cases[] = {
        {{1512, 982}, 2, {3024, 1964}},  {{100.3, 50.2}, 2, {201, 100}}, {{10.25, 10.75}, 2, {21, 22}},
        {{1920, 1080}, 1, {1920, 1080}}, {{33.5, 0.5}, 1, {34, 1}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(capturePixelSize(c.points, c.scale), c.pixels) << c.points.width() << "x" << c.points.height();
    }
}

// Ownership is decided first and the list can just narrow it: with {4, 3, 2} listed, window 2
// belongs to pid 7 and window 3 to nobody, so 4 alone remains. When the rule is not limited to the
// listed windows, the list has no effect.
TEST(OwnWindowsToExclude, OwnWindowsOrOnlyTheListedOnesNeverUnowned)
{
    const QList<CaptureWindow> windows{window(1, {}, kOwnPid), window(2, {}, 7), window(3, {}, std::nullopt),
                                       window(4, {}, kOwnPid)};
    auto excluded = [&](bool onlyListed, QSet<quint32> listed) {
        QList<quint32> result;
        for (const auto& w : ownWindowsToExclude(windows, OwnWindowRule{kOwnPid, onlyListed, listed})) {
            result.append(w.windowID);
        }
        return result;
    };
    EXPECT_EQ(excluded(false, {}), (QList<quint32>{1, 4}));
    EXPECT_EQ(excluded(false, {2, 3}), (QList<quint32>{1, 4}));
    EXPECT_EQ(excluded(true, {4, 3, 2}), (QList<quint32>{4}));
    EXPECT_EQ(excluded(true, {}), QList<quint32>{});
}

class LoadCaptureTargets : public ::testing::Test {
protected:
    // Two displays side by side: 1440 x 900 (primary) and 1280 x 720 to its right, tops aligned
    // (y-up: the second one's frame starts at y = 180).
    void SetUp() override
    {
        // The second screen's top is 180 + 720 = 900, the primary height, so in y-down pixels its
        // display starts at y = 0.
        layout.screens = {screen(11, {0, 0, 1440, 900}), screen(22, {1440, 180, 1280, 720})};
        layout.primaryHeight = 900;
        platform::ShareableContent content;
        // The displays are given in the opposite order to the screens, so the order of the entries
        // can be seen to follow the layout.
        content.displays = {CaptureDisplay{22, "B", QRect(1440, 0, 1280, 720)},
                            CaptureDisplay{11, "A", QRect(0, 0, 1440, 900)}};
        content.windows = {
            window(1, QRect(100, 100, 400, 300)), // on A
            window(2, QRect(1300, 50, 400, 300)), // straddles both
            window(3, QRect(1420, 400, 400, 200)), // only 20 px on A
            window(4, QRect(200, 200, 40, 300)), // too narrow
            window(5, QRect(300, 300, 300, 300), 100, 3), // floating layer
            window(6, QRect(0, 0, 1440, 900), 100, -1), // desktop
            window(7, QRect(50, 50, 300, 300), kOwnPid), // own window
            window(8, QRect(60, 60, 300, 300), std::nullopt, 0, std::nullopt), // unowned, untitled
            window(9, QRect(70, 70, 300, 300)), // not in the window order
        };
        capture.setContent(content);
        // Window 2 appears twice and must still be listed once; window 9 is absent and so is no
        // candidate, although the content holds it.
        capture.setWindowOrder({8, 2, 3, 7, 1, 4, 5, 6, 2});
    }

    FakeScreenCapture capture;
    ScreenLayout layout;
    OwnWindowRule rule{kOwnPid, false, {}};
};

// Walking the order 8, 2, 3, 7, 1, 4, 5, 6, 2 for display A drops 3 (too little of it on A), 7
// (own), 4 (narrow), and 5 and 6 (layer not 0), which leaves 8, 2, 1.
TEST_F(LoadCaptureTargets, OneEntryPerScreenWithCandidatesFrontToBack)
{
    const QList<CapturedScreen> entries = loadCaptureTargets(capture, layout, true, rule);
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].display.displayID, 11u);
    EXPECT_EQ(entries[1].display.displayID, 22u);
    EXPECT_EQ(entries[0].image.size(), QSize(1440, 900));
    EXPECT_EQ(entries[1].image.size(), QSize(1280, 720));

    EXPECT_EQ(ids(entries[0].windows), (QList<quint32>{8, 2, 1}));
    EXPECT_EQ(ids(entries[1].windows), (QList<quint32>{2, 3}));
    // The straddling window keeps its whole frame relative to each display.
    EXPECT_EQ(entries[0].windows[1].frame, QRectF(1300, 50, 400, 300));
    // 1300 - 1440 = -140: the frame is moved to the display's origin but not clipped, so it may
    // start left of the picture.
    EXPECT_EQ(entries[1].windows[0].frame, QRectF(-140, 50, 400, 300));
    EXPECT_EQ(entries[0].windows[2].appName, "App");
    EXPECT_EQ(entries[0].windows[2].title, "Title");
    // Window 8 has neither owner nor title; both come out as empty strings.
    EXPECT_EQ(entries[0].windows[0].appName, "");
    EXPECT_EQ(entries[0].windows[0].title, "");
    ASSERT_TRUE(entries[0].windows[0].window);
}

TEST_F(LoadCaptureTargets, OwnWindowsStayOutOfImagesAndCandidates)
{
    loadCaptureTargets(capture, layout, true, rule);
    for (const auto& request : capture.requests()) {
        EXPECT_EQ(request.excluded, QList<quint32>{7});
    }
    // With the About window open only the listed windows stay out; the others may be picked.
    rule.onlyListed = true;
    // No window has the id 99, so nothing is left out and own window 7 returns at its place in the
    // order, between 2 and 1.
    rule.listed = {99};
    const auto entries = loadCaptureTargets(capture, layout, true, rule);
    EXPECT_EQ(ids(entries[0].windows), (QList<quint32>{8, 2, 7, 1}));
    EXPECT_EQ(capture.requests().last().excluded, QList<quint32>{});
}

// The window list serves two purposes, candidates and exclusions; turning the candidates off must
// not let the app's own window 7 into the picture.
TEST_F(LoadCaptureTargets, WithoutWindowsListsNoCandidatesButStillExcludesOwnWindows)
{
    const auto entries = loadCaptureTargets(capture, layout, false, rule);
    ASSERT_EQ(entries.size(), 2);
    EXPECT_TRUE(entries[0].windows.isEmpty());
    EXPECT_TRUE(entries[1].windows.isEmpty());
    EXPECT_EQ(capture.requests().first().excluded, QList<quint32>{7});
}

TEST_F(LoadCaptureTargets, ScreensWithoutDisplaySkippedAndNoneIsAnError)
{
    // The content has displays 22 and 11, so the unnumbered screen finds no match and is passed
    // over without an error as long as another screen has one.
    layout.screens = {screen(std::nullopt, {0, 0, 1440, 900}), screen(22, {1440, 180, 1280, 720})};
    const auto entries = loadCaptureTargets(capture, layout, true, rule);
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].display.displayID, 22u);

    layout.screens = {screen(std::nullopt, {0, 0, 1440, 900})};
    try {
        loadCaptureTargets(capture, layout, true, rule);
        FAIL() << "expected an error";
    } catch (const foundation::PirkError& e) {
        EXPECT_EQ(e.message(), "没有可截图的显示器");
    }
    // A screen without a number matches a display numbered 0.
    platform::ShareableContent content;
    content.displays = {CaptureDisplay{0, "", QRect(0, 0, 1440, 900)}};
    capture.setContent(content);
    EXPECT_EQ(loadCaptureTargets(capture, layout, true, rule).size(), 1);
}

// One error must not yield a partial list: the backend's PlatformError reaches the caller, whether
// it comes from taking the picture or from reading the content. The first error is cleared before
// the second is set, so each call has a single cause to fail.
TEST_F(LoadCaptureTargets, AFailedPictureAbortsTheWholeCall)
{
    capture.setScreenshotError(platform::PlatformError("x", 5, "gone"));
    EXPECT_THROW(loadCaptureTargets(capture, layout, true, rule), platform::PlatformError);
    capture.setScreenshotError(std::nullopt);
    capture.setContentError(platform::PlatformError("x", 6, "no content"));
    EXPECT_THROW(loadCaptureTargets(capture, layout, true, rule), platform::PlatformError);
}

// Window pixels are divided by the scale before they are judged and returned: 200, 100, 600 x 400
// becomes 100, 50, 300 x 200, and a width of 90 pixels counts as 45 points.
TEST(DisplayCapture, ScaleTwoDisplayPixelsAndWindowPoints)
{
    FakeScreenCapture capture;
    platform::ShareableContent content;
    content.displays = {CaptureDisplay{5, "HiDPI", QRect(0, 0, 3024, 1964)}};
    content.windows = {window(1, QRect(200, 100, 600, 400)), window(2, QRect(200, 100, 90, 400))};
    capture.setContent(content);
    capture.setWindowOrder({1, 2});
    const auto s = screen(5, {0, 0, 1512, 982}, 2.0);
    const auto entries = loadCaptureTargets(capture, ScreenLayout{{s}, 982}, true, OwnWindowRule{kOwnPid, false, {}});
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].image.size(), QSize(3024, 1964));
    ASSERT_EQ(ids(entries[0].windows), QList<quint32>{1}); // 45 points wide is too narrow
    EXPECT_EQ(entries[0].windows[0].frame, QRectF(100, 50, 300, 200));

    // The source rectangle goes to the backend in points, unrounded; the scale enters in the
    // picture's size alone, 200.6 x 100.4 rounded to 201 x 100.
    const QImage part = captureScreenImage(capture, *s, QRectF(10, 20, 100.3, 50.2), OwnWindowRule{kOwnPid, false, {}});
    EXPECT_EQ(part.size(), QSize(201, 100));
    EXPECT_EQ(capture.requests().last().sourceRect, QRectF(10, 20, 100.3, 50.2));
}

// The content has display 5 while the screen is number 6. A whole-screen picture has nothing to
// fall back on and throws; the region call is handed a display by its caller and takes the picture
// from that one.
TEST(DisplayCapture, ScreenImageNeedsADisplayWhileRegionFallsBack)
{
    FakeScreenCapture capture;
    platform::ShareableContent content;
    content.displays = {CaptureDisplay{5, "A", QRect(0, 0, 800, 600)}};
    capture.setContent(content);
    const auto other = screen(6, {0, 0, 800, 600});
    EXPECT_THROW(captureScreenImage(capture, *other, std::nullopt, {}), foundation::PirkError);
    const QImage image =
        captureScreenRegion(capture, CaptureDisplay{5, "A", QRect(0, 0, 800, 600)}, *other, QRectF(0, 0, 50, 40), {});
    EXPECT_EQ(image.size(), QSize(50, 40));
    EXPECT_EQ(capture.requests().last().displayID, 5u);
}

// A backend that cannot leave windows out is not asked for the window list at all: listing the
// windows is the slow part of a picture on X11.
TEST(DisplayCapture, WindowsAreListedOnlyWhereTheyCanBeLeftOut)
{
    FakeScreenCapture capture;
    platform::ShareableContent content;
    content.displays = {CaptureDisplay{5, "A", QRect(0, 0, 800, 600)}};
    content.windows = {window(9, QRect(0, 0, 100, 100), kOwnPid)};
    capture.setContent(content);
    const auto s = screen(5, {0, 0, 800, 600});
    const OwnWindowRule rule{kOwnPid, false, {}};

    // The fake can leave windows out by default, so this first picture reads the content once to
    // find own window 9.
    captureScreenImage(capture, *s, std::nullopt, rule);
    EXPECT_EQ(capture.contentRequests(), 1);
    EXPECT_EQ(capture.requests().last().excluded, QList<quint32>{9});

    // The capabilities are read, changed in one flag and set back, so the others keep their
    // values.
    platform::CaptureCapabilities caps = capture.capabilities();
    caps.excludesWindows = false;
    capture.setCapabilities(caps);
    captureScreenImage(capture, *s, std::nullopt, rule);
    captureScreenRegion(capture, content.displays[0], *s, QRectF(0, 0, 10, 10), rule);
    // Still 1 after two more pictures: neither the screen nor the region call listed the windows
    // again, and the displays were asked for by themselves instead.
    EXPECT_EQ(capture.contentRequests(), 1);
    EXPECT_EQ(capture.displayRequests(), 2);
    EXPECT_EQ(capture.requests().size(), 3);
    EXPECT_TRUE(capture.requests().last().excluded.isEmpty());
}
