#include "platform/GlobalCoordinates.h"
#include "platform/QtScreens.h"

#include <gtest/gtest.h>

namespace {

using vq::platform::GlobalCoordinates;

TEST(GlobalCoordinates, FlipsAroundTheBottomLeftOfThePrimaryDisplay)
{
    const struct {
        QRectF primary; // Qt geometry of the primary display
        QRectF qt;
        QRectF yUp;
    } cases[] = {
        {{0, 0, 1920, 1080}, {0, 0, 1920, 1080}, {0, 0, 1920, 1080}},
        // A smaller display to the right, top-aligned, sits 360 pt above the bottom edge.
        {{0, 0, 1920, 1080}, {1920, 0, 1280, 720}, {1920, 360, 1280, 720}},
        {{0, 0, 1920, 1080}, {100, 1000, 50, 30}, {100, 50, 50, 30}},
        // The primary display need not be at Qt's origin.
        {{1280, 200, 1920, 1080}, {0, 0, 1280, 1024}, {-1280, 256, 1280, 1024}},
        {{1280, 200, 1920, 1080}, {1280, 200, 1920, 1080}, {0, 0, 1920, 1080}},
    };
    for (const auto& c : cases) {
        const GlobalCoordinates coordinates(c.primary);
        EXPECT_EQ(coordinates.rectFromQt(c.qt), c.yUp);
        EXPECT_EQ(coordinates.rectToQt(c.yUp), c.qt);
    }
    const GlobalCoordinates coordinates(QRectF(0, 0, 1920, 1080));
    EXPECT_EQ(coordinates.pointFromQt({10, 0}), QPointF(10, 1080));
    EXPECT_EQ(coordinates.pointToQt(coordinates.pointFromQt({33.5, 700})), QPointF(33.5, 700));
}

TEST(QtScreens, DisplayNumbersFollowTheRandRNameAndNeverRead0)
{
    using vq::platform::QtScreens;
    EXPECT_EQ(QtScreens::displayNumberForName("DP-1"), QtScreens::displayNumberForName("DP-1"));
    EXPECT_NE(QtScreens::displayNumberForName("DP-1"), QtScreens::displayNumberForName("DP-2"));
    EXPECT_NE(QtScreens::displayNumberForName("HDMI-A-0"), std::optional<quint32>(0));
    EXPECT_EQ(QtScreens::displayNumberForName(""), std::nullopt);
}

TEST(QtScreens, AnUnchangedDisplayKeepsItsObjectAndReadsYUp)
{
    vq::platform::QtScreens screens;
    const auto first = screens.screens();
    ASSERT_FALSE(first.isEmpty()); // the offscreen platform has one screen
    const auto again = screens.screens();
    EXPECT_EQ(again.first(), first.first());
    EXPECT_EQ(screens.mainScreen(), first.first());
    const QScreen* qscreen = first.first()->qscreen;
    ASSERT_NE(qscreen, nullptr);
    EXPECT_EQ(first.first()->frame, QRectF(QPointF(0, 0), QSizeF(qscreen->geometry().size())));
    EXPECT_EQ(first.first()->displayNumber, vq::platform::QtScreens::displayNumberForName(qscreen->name()));
}

} // namespace

namespace {

using vq::platform::QtScreens;
using Monitor = vq::platform::RandrMonitors::Monitor;

// The server reports monitors in device pixels; a scaled Qt screen of the same name says how
// many pixels make a point.
TEST(QtScreens, MonitorFramesAreInPointsAtTheirScreensScale)
{
    const QList<Monitor> monitors = {{"DP-2", {1920, 0, 3840, 2160}, false}, {"DP-1", {0, 0, 1920, 1080}, true}};
    const QList<QtScreens::QtScreenState> qt = {
        {"DP-1", {0, 0, 960, 540}, {0, 30, 960, 510}, 2.0, nullptr},
        {"DP-2", {1920, 0, 1920, 1080}, {1920, 0, 1920, 1080}, 2.0, nullptr},
    };
    const auto screens = QtScreens::screensFromMonitors(monitors, qt, 1.0);
    ASSERT_EQ(screens.size(), 2);
    // Primary first; its frame is 960 x 540 points, not its 1920 x 1080 pixels.
    EXPECT_EQ(screens[0].name, "DP-1");
    EXPECT_EQ(screens[0].frame, QRectF(0, 0, 960, 540));
    EXPECT_EQ(screens[0].visibleFrame, QRectF(0, 0, 960, 510)); // y-up: the top 30 pt are taken
    EXPECT_EQ(screens[0].backingScaleFactor, 2.0);
    // Pixels = points x scale, which is what a snapshot of the display is made of.
    EXPECT_EQ(screens[0].frame.size() * screens[0].backingScaleFactor, QSizeF(1920, 1080));
    // A second display keeps its top-left where Qt puts its window, top-aligned with the primary.
    EXPECT_EQ(screens[1].frame, QRectF(1920, 540 - 1080, 1920, 1080));
    EXPECT_EQ(screens[1].frame.size() * screens[1].backingScaleFactor, QSizeF(3840, 2160));
}

TEST(QtScreens, MonitorGeometryCases)
{
    const struct {
        QRect pixels;
        double scale;
        QRect points;
    } cases[] = {
        {{0, 0, 1920, 1080}, 1.0, {0, 0, 1920, 1080}},
        {{0, 0, 1920, 1080}, 2.0, {0, 0, 960, 540}},
        {{1920, 0, 2560, 1440}, 1.5, {1920, 0, 1707, 960}}, // sizes round to the nearest pixel
        {{0, 0, 1366, 768}, 0.0, {0, 0, 1366, 768}}, // no usable scale: as reported
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QtScreens::monitorGeometryInPoints(c.pixels, c.scale), c.points) << c.scale;
    }
}

// A monitor Qt does not know yet (or knows with a stale geometry) takes the fallback scale and
// its own geometry as the work area.
TEST(QtScreens, AMonitorQtDoesNotAgreeOnUsesTheServersGeometry)
{
    const QList<Monitor> monitors = {{"HDMI-1", {0, 0, 1920, 1080}, true}, {"DP-3", {1920, 0, 1280, 720}, false}};
    const QList<QtScreens::QtScreenState> qt = {{"HDMI-1", {0, 0, 1600, 900}, {0, 0, 1600, 860}, 1.0, nullptr}};
    const auto screens = QtScreens::screensFromMonitors(monitors, qt, 2.0);
    ASSERT_EQ(screens.size(), 2);
    EXPECT_EQ(screens[0].visibleFrame, screens[0].frame); // stale Qt geometry: not trusted
    EXPECT_EQ(screens[0].frame, QRectF(0, 0, 1920, 1080));
    EXPECT_EQ(screens[1].backingScaleFactor, 2.0);
    EXPECT_EQ(screens[1].frame, QRectF(1920, 1080 - 360, 640, 360));
}

} // namespace
