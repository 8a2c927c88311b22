#include "platform/GlobalCoordinates.h"
#include "platform/QtScreens.h"

#include <gtest/gtest.h>

namespace {

using vq::platform::GlobalCoordinates;

TEST(GlobalCoordinates, FlipsAroundTheBottomLeftOfThePrimaryDisplay)
{
    const struct {
        QRectF primary;  // Qt geometry of the primary display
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
    ASSERT_FALSE(first.isEmpty());  // the offscreen platform has one screen
    const auto again = screens.screens();
    EXPECT_EQ(again.first(), first.first());
    EXPECT_EQ(screens.mainScreen(), first.first());
    const QScreen* qscreen = first.first()->qscreen;
    ASSERT_NE(qscreen, nullptr);
    EXPECT_EQ(first.first()->frame, QRectF(QPointF(0, 0), QSizeF(qscreen->geometry().size())));
    EXPECT_EQ(first.first()->displayNumber, vq::platform::QtScreens::displayNumberForName(qscreen->name()));
}

} // namespace
