/*
 * Checks how points, rectangles, windows and display identifiers are matched to screens, and how
 * the screen layout is captured as comparable snapshots. A fake screen list, installed as the
 * service, supplies the frames, the main screen and the mouse location, which serve as fallbacks.
 * Setting the list again creates new screen objects even for equal displays, and the tests use
 * this to imitate references kept across a change of layout. The y axis points up, so a frame's
 * top edge is its largest y.
 */
#include "foundation/DisplaySnapshot.h"
#include "foundation/ScreenLookup.h"
#include "platform/FakeScreens.h"
#include "platform/Services.h"

#include <QWindow>

#include <gtest/gtest.h>

#include <optional>

namespace {

using vq::platform::FakeScreens;
using vq::platform::ScreenInfo;

// A built-in display at the origin and a larger one to its right, lower edge aligned.
class ScreenLookup : public ::testing::Test {
protected:
    void SetUp() override
    {
        screens = std::make_shared<FakeScreens>();
        screens->setScreens({FakeScreens::display(7, QRectF(0, 0, 1440, 900), 2.0),
                             FakeScreens::display(3, QRectF(1440, 0, 1920, 1080))});
        screensGuard.emplace(screens);
    }

    // Looked up in the current list at each call, so after setScreens this returns the new object
    // and not the one seen before.
    vq::platform::ScreenRef left() const { return screens->screens().at(0); }
    vq::platform::ScreenRef right() const { return screens->screens().at(1); }

    std::shared_ptr<FakeScreens> screens;
    // Optional because the guard needs the fake, which does not exist until SetUp creates it.
    std::optional<vq::platform::ScopedService<vq::platform::Screens>> screensGuard;
};

TEST_F(ScreenLookup, PointsFindTheirScreenWithHalfOpenFramesAndAOnePointMargin)
{
    // The right screen is made the main one so that falling back to it differs from finding the
    // left one.
    screens->setMainScreen(right());
    // A frame holds its minimum edges but not its maximum ones, so x = 1440 belongs to the right
    // screen. The point at x = 3360 (1440 + 1920) lies in no frame and is found by growing the
    // frames by one point. {1000, 950} is 50 above the left screen, too far for that margin, and
    // goes to the main screen.
    const struct {
        QPointF point;
        int expected; // index into the screen list
    } cases[] = {
        {{10, 10}, 0},        {{1440, 10}, 1}, // a minimum edge belongs to the frame
        {{1439.5, 899.9}, 0}, {{3360, 500}, 1}, // the right edge of the rightmost screen: found by the grown frame
        {{1000, 900}, 0}, // the top edge
        {{1000, 950}, 1}, // above the left screen, beyond its margin: the main screen
        {{-5000, -5000}, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(vq::foundation::screenContaining(c.point), screens->screens().at(c.expected))
            << c.point.x() << "," << c.point.y();
    }
    screens->setScreens({});
    EXPECT_EQ(vq::foundation::screenContaining({0, 0}), nullptr);
}

TEST_F(ScreenLookup, BestFrameIndexPrefersTheLargestOverlapThenTheCentreThenTheOrigin)
{
    const QList<QRectF> frames{QRectF(0, 0, 100, 100), QRectF(100, 0, 100, 100)};
    // The second rectangle spans 70..150, which puts 30 on the left and 50 on the right, so index
    // 1 wins; the third spans 50..110, 50 against 10. Rectangles without area overlap nothing and
    // go by their centre, where the half-open rule gives x = 100 to the right frame. With neither
    // an overlap nor a centre inside a frame there is no index.
    const struct {
        QRectF rect;
        std::optional<qsizetype> expected;
    } cases[] = {
        {QRectF(60, 10, 80, 10), 0}, // 40 on the left, 40 on the right: the earlier wins
        {QRectF(70, 10, 80, 10), 1}, // more on the right
        {QRectF(50, 10, 60, 10), 0},
        {QRectF(150, 50, 0, 0), 1}, // a point: no overlap, found by its centre
        {QRectF(140, 10, -80, 10), 0}, // negative width is standardised: 60..140, equal overlap
        {QRectF(100, 0, 0, 100), 1}, // a zero-width line on the boundary: centre at x = 100
        {QRectF(300, 300, 10, 10), std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(vq::foundation::bestFrameIndex(frames, c.rect), c.expected) << c.rect.x() << "," << c.rect.y();
    }
    EXPECT_EQ(vq::foundation::bestFrameIndex({}, QRectF(0, 0, 10, 10)), std::nullopt);
}

TEST_F(ScreenLookup, RectanglesAndWindowsGoToTheScreenThatHoldsThemMost)
{
    // The mouse is on the right screen, so an answer of left() cannot come from the fallback.
    screens->setMouseLocation({2000, 500});
    EXPECT_EQ(vq::foundation::screenForRect(QRectF(1300, 100, 400, 300)), right()); // 140 vs 260 wide
    EXPECT_EQ(vq::foundation::screenForRect(QRectF(20, 20, 0, 0)), left());
    EXPECT_EQ(vq::foundation::screenForRect(std::nullopt), right()); // under the mouse
    EXPECT_EQ(vq::foundation::screenForRect(QRectF(9000, 9000, 5, 5)), right()); // nowhere: under the mouse

    // Kept from before the list is replaced, so it refers to an object that is no longer listed.
    const vq::platform::ScreenRef staleLeft = left();
    screens->setScreens(
        {FakeScreens::display(7, QRectF(0, 0, 1440, 900), 2.0), FakeScreens::display(3, QRectF(1440, 0, 1920, 1080))});
    // The placement's screen outranks its frame: x = 2000 lies on the right display, yet the stale
    // reference leads to the new left screen through its identifier.
    EXPECT_EQ(vq::foundation::screenForWindow(vq::foundation::WindowPlacement{staleLeft, QRectF(2000, 10, 50, 50)}),
              left());
    // Without a screen the frame decides, and without any placement the mouse does.
    EXPECT_EQ(vq::foundation::screenForWindow(vq::foundation::WindowPlacement{nullptr, QRectF(2000, 10, 50, 50)}),
              right());
    EXPECT_EQ(vq::foundation::screenForWindow(std::optional<vq::foundation::WindowPlacement>()), right());

    QWindow window;
    // Placed without a screen, so the window has to be found by its frame.
    screens->placeWindow(&window, nullptr, QRectF(100, 100, 300, 200));
    EXPECT_EQ(vq::foundation::screenForWindow(&window), left());
    EXPECT_EQ(vq::foundation::screenForWindow(static_cast<const QWindow*>(nullptr)), right());
}

TEST_F(ScreenLookup, StaleScreensAreFoundAgainByTheirDisplayIdentifier)
{
    const vq::platform::ScreenRef staleRight = right();
    EXPECT_EQ(vq::foundation::screenDisplayID(staleRight), 3u);
    // The right display moves to the left of the built-in one; every object is new.
    screens->setScreens(
        {FakeScreens::display(7, QRectF(0, 0, 1440, 900), 2.0), FakeScreens::display(3, QRectF(-1920, 0, 1920, 1080))});
    const vq::platform::ScreenRef resolved = vq::foundation::resolveScreen(staleRight);
    // Screens are compared by identity here: the same display is now a different object with a new
    // frame.
    EXPECT_NE(resolved, staleRight);
    EXPECT_EQ(resolved, right());
    EXPECT_EQ(resolved->frame, QRectF(-1920, 0, 1920, 1080));
    EXPECT_EQ(vq::foundation::screenForDisplayID(7), left());
    EXPECT_EQ(vq::foundation::screenForDisplayID(99), nullptr);
    // Zero stands for a screen without an identifier, so it must not match one.
    EXPECT_EQ(vq::foundation::screenForDisplayID(0), nullptr);
}

TEST_F(ScreenLookup, AScreenWithoutIdentifierIsKnownOnlyByIdentity)
{
    screens->setScreens({FakeScreens::display(std::nullopt, QRectF(0, 0, 800, 600)),
                         FakeScreens::display(5, QRectF(800, 0, 800, 600))});
    screens->setMouseLocation({900, 10});
    const vq::platform::ScreenRef anonymous = left();
    EXPECT_EQ(vq::foundation::screenDisplayID(anonymous), 0u);
    EXPECT_EQ(vq::foundation::screenForDisplayID(0), nullptr);
    EXPECT_EQ(vq::foundation::resolveScreen(anonymous), anonymous); // still listed
    // The frame is the same, but the object is new and has no identifier to match it by. The old
    // reference is therefore lost, although a display looking just like it is listed.
    screens->setScreens({FakeScreens::display(std::nullopt, QRectF(0, 0, 800, 600)),
                         FakeScreens::display(5, QRectF(800, 0, 800, 600))});
    EXPECT_EQ(vq::foundation::resolveScreen(anonymous), right()); // gone: the screen under the mouse
    EXPECT_EQ(vq::foundation::resolveScreen(nullptr), right());
}

TEST_F(ScreenLookup, PrimaryScreenHeightIsTheHeightOfTheScreenAtTheOrigin)
{
    // The screen at the origin is second in the list, so 900 shows that the origin decides and not
    // the order.
    screens->setScreens(
        {FakeScreens::display(1, QRectF(-1920, 0, 1920, 1200)), FakeScreens::display(2, QRectF(0, 0, 1440, 900))});
    EXPECT_EQ(vq::foundation::primaryScreenHeight(500), 900);
    // Neither frame starts at exactly (0, 0), so the height of the first listed screen, 1200, is
    // used.
    screens->setScreens(
        {FakeScreens::display(1, QRectF(10, 0, 1920, 1200)), FakeScreens::display(2, QRectF(0, 5, 1440, 900))});
    EXPECT_EQ(vq::foundation::primaryScreenHeight(500), 1200);
    // With no screens at all the argument is returned as the fallback.
    screens->setScreens({});
    EXPECT_EQ(vq::foundation::primaryScreenHeight(500), 500);
}

TEST_F(ScreenLookup, SnapshotsAreIntegralSortedByIdentifierAndComparable)
{
    // Frames are rounded outwards to whole points: x from 0.5 to 1439.7 becomes 0 to 1440, the
    // height 899.5 becomes 900 and the visible height 874.25 becomes 875.
    ScreenInfo fractional = FakeScreens::display(9, QRectF(0.5, 0, 1439.2, 899.5), 2.0);
    fractional.visibleFrame = QRectF(0.5, 0, 1439.2, 874.25);
    screens->setScreens({fractional, FakeScreens::display(std::nullopt, QRectF(1440, 0, 800, 600)),
                         FakeScreens::display(4, QRectF(-800, 0, 800, 600))});
    const QList<vq::foundation::DisplaySnapshot> snapshots = vq::foundation::displaySnapshots();
    ASSERT_EQ(snapshots.size(), 3);
    // Listed as 9, none and 4, the screens come back as 0, 4 and 9, so the list order does not
    // affect comparisons.
    EXPECT_EQ(snapshots[0].displayID, 0u);
    EXPECT_EQ(snapshots[1].displayID, 4u);
    EXPECT_EQ(snapshots[2],
              (vq::foundation::DisplaySnapshot{9, QRectF(0, 0, 1440, 900), QRectF(0, 0, 1440, 875), 2.0}));

    // A spurious notification leaves the list equal; a new scale does not.
    EXPECT_EQ(vq::foundation::displaySnapshots(), snapshots);
    // The fake was given a copy, so the new scale takes effect when the list is set again.
    fractional.backingScaleFactor = 1.0;
    screens->setScreens({fractional, FakeScreens::display(std::nullopt, QRectF(1440, 0, 800, 600)),
                         FakeScreens::display(4, QRectF(-800, 0, 800, 600))});
    EXPECT_NE(vq::foundation::displaySnapshots(), snapshots);
}

} // namespace
