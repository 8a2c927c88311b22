// The capture toast on the offscreen platform: where it shows, how it looks, what it lets through.
#include "app/CaptureToast.h"
#include "platform/Compositing.h"
#include "platform/FakeClock.h"
#include "platform/FakeScreens.h"
#include "platform/GlobalCoordinates.h"
#include "platform/Services.h"
#include "skin/AlphaFade.h"
#include "support/KeptPictures.h"
#include "support/ShapedWindowPixels.h"

#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

namespace vq::app {
namespace {

class CaptureToastTest : public ::testing::Test {
protected:
    CaptureToastTest()
    {
        // The fake display is the offscreen platform's own screen, so both coordinate systems agree.
        const QRect qt = QGuiApplication::primaryScreen()->geometry();
        screens->setScreens({platform::FakeScreens::display(1, QRectF(0, 0, qt.width(), qt.height()))});
        screens->setMouseLocation(QPointF(400, 300));
    }

    std::shared_ptr<platform::FakeClock> clock = std::make_shared<platform::FakeClock>();
    std::shared_ptr<platform::FakeScreens> screens = std::make_shared<platform::FakeScreens>();
    platform::ScopedService<platform::Clock> clockGuard{clock};
    platform::ScopedService<platform::Screens> screensGuard{screens};
};

TEST_F(CaptureToastTest, ShowsBelowTheAreaDarkAndClickThrough)
{
    CaptureToast toast;
    const QRectF area(300, 400, 200, 100); // y up
    toast.show(QStringLiteral("已复制到剪贴板"), area, 1.5);
    skin::FloatingWindow* panel = toast.panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    const QRectF frame = platform::GlobalCoordinates::current().rectFromQt(QRectF(panel->geometry()));
    EXPECT_EQ(frame, QRectF(290, 348, 220, 42));
    EXPECT_TRUE(panel->windowFlags().testFlag(Qt::WindowTransparentForInput));
    EXPECT_TRUE(panel->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(panel->testAttribute(Qt::WA_ShowWithoutActivating));

    const QImage picture = panel->grab().toImage();
    const QColor middle = picture.pixelColor(6, picture.height() / 2); // left of the text
    EXPECT_NEAR(middle.red(), 28, 12);
    EXPECT_NEAR(middle.green(), 31, 12);
    EXPECT_NEAR(middle.blue(), 38, 12);
    bool whiteText = false;
    for (int x = 0; x < picture.width() && !whiteText; ++x) {
        whiteText = picture.pixelColor(x, picture.height() / 2).lightness() > 200;
    }
    EXPECT_TRUE(whiteText);
}

// The panel is shaped (click-through, no compositor needed): its shape keeps the whole soft edge,
// and without a compositor every kept pixel is opaque, so none shows black.
TEST_F(CaptureToastTest, ItsShapeKeepsTheSoftEdgeAndNoClearPixelWithoutACompositor)
{
    for (const bool compositor : {false, true}) {
        SCOPED_TRACE(compositor ? "with a compositor" : "without a compositor");
        auto compositing = std::make_shared<platform::FakeCompositing>();
        compositing->setRunning(compositor);
        platform::ScopedService<platform::Compositing> compositingGuard{compositing};
        CaptureToast toast;
        toast.show(QStringLiteral("已复制到剪贴板"), QRectF(300, 400, 200, 100), 1.5);
        skin::FloatingWindow* panel = toast.panel();
        ASSERT_NE(panel, nullptr);
        const QImage picture = panel->grab().toImage();
        vq::test::keepRendered(picture,
                               QStringLiteral("capture-toast-%1.png").arg(compositor ? "composited" : "plain"));
        const vq::test::ShapeFaults faults = vq::test::shapeFaults(picture, panel->mask());
        EXPECT_EQ(faults.drawnOutside, 0);
        if (!compositor) {
            EXPECT_EQ(faults.clearInside, 0);
        } else {
            EXPECT_EQ(qAlpha(picture.pixel(6, picture.height() / 2)), qRound(0.95 * 255)); // still translucent
        }
    }
}

TEST_F(CaptureToastTest, FadesAfterItsDurationAndANewToastReplacesTheOld)
{
    CaptureToast toast;
    toast.show(QStringLiteral("一"), std::nullopt, 1.0);
    QPointer<skin::FloatingWindow> first = toast.panel();
    clock->advance(0.5);
    toast.show(QStringLiteral("二"), std::nullopt, 1.0);
    QPointer<skin::FloatingWindow> second = toast.panel();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first.data(), second.data());
    EXPECT_TRUE(!first || !first->isVisible()); // gone at once, no fade
    // The first toast's dismissal time passes: the second stays fully shown.
    clock->advance(0.6);
    EXPECT_EQ(toast.panel(), second.data());
    EXPECT_DOUBLE_EQ(skin::currentAlpha(second), 1.0);
    // Its own duration passes: it fades for 0.65 s and is gone.
    clock->advance(0.5);
    EXPECT_LT(skin::currentAlpha(second), 1.0);
    clock->advance(0.7);
    EXPECT_EQ(toast.panel(), nullptr);
}

TEST_F(CaptureToastTest, NothingWithoutAScreenAndHideCancels)
{
    CaptureToast toast;
    screens->setScreens({});
    toast.show(QStringLiteral("无屏幕"), std::nullopt, 1.0);
    EXPECT_EQ(toast.panel(), nullptr);
    const QRect qt = QGuiApplication::primaryScreen()->geometry();
    screens->setScreens({platform::FakeScreens::display(1, QRectF(0, 0, qt.width(), qt.height()))});
    toast.show(QStringLiteral("有"), std::nullopt, 1.0);
    ASSERT_NE(toast.panel(), nullptr);
    toast.hide();
    EXPECT_EQ(toast.panel(), nullptr);
    clock->advance(5); // the cancelled dismissal does nothing
}

} // namespace
} // namespace vq::app
