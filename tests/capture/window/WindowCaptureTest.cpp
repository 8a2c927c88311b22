// A picked window as an image of its own: its corners, its shadow, and where its pixels come from.
#include "capture/window/WindowCapture.h"
#include "capture/window/WindowStyling.h"
#include "foundation/PirkError.h"
#include "platform/FakeScreens.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vq;
using namespace vq::capture;
namespace p = vq::platform;

namespace {

// Checks how a picked window becomes an image with cut corners and an optional shadow. The styling
// tests hand plain-coloured images straight to the metrics and the styling step and probe single
// pixels. The fixture's tests go through captureWindowImage with a frozen display picture and a
// reader for the window's own pixels, and tell by size and colour which of the two was used.
QImage solid(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage starts with uninitialised pixels, so the fill must come before any read.
    image.fill(colour);
    return image;
}

int alphaAt(const QImage& image, int x, int y)
{
    return qAlpha(image.pixel(x, y));
}

} // namespace

TEST(WindowStyling, MetricsFollowTheScale)
{
    struct Case {
        QSize size;
        double scale;
        double radius;
        int margin, lift;
        QSize canvas;
        bool shadow;
    };
    // The canvas adds the margin on both sides: 4000 + 2 x 56 = 4112. The low 300 x 30 window gets
    // a radius of 5 instead of 11.5. The last canvas would hold 101,113,080 pixels and goes
    // without a shadow, though its size is still reported.
    const Case cases[] = {
        {{4000, 3000}, 2.0, 23.0, 56, 8, {4112, 3112}, true},
        {{300, 200}, 1.0, 11.5, 28, 4, {356, 256}, true},
        {{300, 30}, 1.0, 5.0, 28, 4, {356, 86}, true},
        {{300, 200}, 0.5, 11.5, 28, 4, {356, 256}, true}, // the scale is at least 1
        {{300, 200}, 1.5, 17.25, 42, 6, {384, 284}, true}, // 4 x 1.5 rounds to 6
        {{10000, 9999}, 1.0, 11.5, 28, 4, {10056, 10055}, false},
    };
    for (const Case& c : cases) {
        const WindowStyleMetrics m = windowStyleMetrics(c.size, c.scale);
        EXPECT_DOUBLE_EQ(m.cornerRadius, c.radius) << c.size.width() << "@" << c.scale;
        EXPECT_EQ(m.margin, c.margin);
        EXPECT_EQ(m.lift, c.lift);
        EXPECT_EQ(m.canvasSize, c.canvas);
        EXPECT_EQ(m.shadowFits, c.shadow);
        // The window sits above the middle of its canvas by the lift, which leaves more room
        // below: at scale 1, 28 - 4 = 24 above and 28 + 4 = 32 below.
        EXPECT_EQ(m.imageRect, QRectF(c.margin, c.margin - c.lift, c.size.width(), c.size.height()));
    }
    EXPECT_EQ(qint64(4112) * 3112, 12'796'544);
}

TEST(WindowStyling, ShadowFallsBelowAWindowWithClearCorners)
{
    const QImage window = solid({120, 80}, QColor(30, 160, 220));
    const QImage styled = stylizeWindowImage(window, true, true, 1.0);
    ASSERT_EQ(styled.size(), QSize(176, 136));
    styled.save(QStringLiteral("window-styled.png"));
    // The window at (28, 24): its middle is untouched, its corner cut clear of the window.
    EXPECT_EQ(styled.pixel(28 + 60, 24 + 40), window.pixel(0, 0));
    // The window's red is 30, so a red of 0 means none of its colour is left here; alpha would not
    // tell, as the shadow may reach this pixel.
    EXPECT_EQ(qRed(styled.pixel(28, 24)), 0);
    // Shadow: more below the window than above it, nothing at the canvas corners.
    const int below = alphaAt(styled, 88, 24 + 80 + 8), above = alphaAt(styled, 88, 24 - 8);
    EXPECT_GT(below, 20);
    EXPECT_GT(below, above);
    EXPECT_EQ(alphaAt(styled, 0, 0), 0);
    EXPECT_EQ(qRed(styled.pixel(88, 24 + 80 + 8)), 0); // the shadow is black
}

TEST(WindowStyling, WithoutShadowOnlyTheCornersChange)
{
    const QImage window = solid({120, 80}, QColor(200, 40, 40));
    const QImage plain = stylizeWindowImage(window, false, true, 2.0);
    ASSERT_EQ(plain.size(), window.size());
    EXPECT_EQ(alphaAt(plain, 0, 0), 0);
    EXPECT_EQ(alphaAt(plain, 119, 79), 0);
    EXPECT_EQ(plain.pixel(60, 40), window.pixel(60, 40));
    // The middle of the top edge lies outside the corner arcs.
    EXPECT_EQ(plain.pixel(60, 0), window.pixel(60, 0)); // edges stay
    // Pixels that already have their shape pass untouched.
    EXPECT_EQ(stylizeWindowImage(window, false, false, 2.0), window);
}

class WindowCapture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // 400 x 300 points at scale 2 match the 800 x 600 pixel picture below; change one and the
        // other must follow.
        entry.screen = std::make_shared<const p::ScreenInfo>(p::FakeScreens::display(1, {0, 0, 400, 300}, 2.0));
        entry.image = solid({800, 600}, Qt::darkGray);
        // A window of known colour at (100, 50, 100, 80) points.
        QImage& image = entry.image;
        // The frame in points times the scale of 2: x runs from 200 to 399 and y from 100 to 259.
        for (int y = 100; y < 260; ++y) {
            for (int x = 200; x < 400; ++x) {
                image.setPixel(x, y, qRgb(10, 200, 90));
            }
        }
        window.frame = QRectF(100, 50, 100, 80);
        window.window = p::CaptureWindow{};
        window.window->windowID = 42;
    }

    CapturedScreen entry;
    TargetWindow window;
};

TEST_F(WindowCapture, CutFromTheFrozenPictureWithoutPixelsOfItsOwn)
{
    // A reader that is not set and one that returns a null image must both fall back to the frozen
    // picture.
    for (const WindowPixelsReader& reader :
         {WindowPixelsReader(), WindowPixelsReader([](quint32) { return QImage(); })}) {
        const QImage image = captureWindowImage(window, entry, false, reader);
        ASSERT_EQ(image.size(), QSize(200, 160));
        EXPECT_EQ(image.pixel(100, 80), qRgb(10, 200, 90));
        EXPECT_EQ(alphaAt(image, 0, 0), 0);
    }
    // With a shadow, the margins count in the size.
    EXPECT_EQ(captureWindowImage(window, entry, true, {}).size(), QSize(200 + 112, 160 + 112));
}

TEST_F(WindowCapture, PrefersTheWindowsOwnPixels)
{
    quint32 asked = 0;
    // The size differs from the 200 x 160 cut out of the frozen picture, so it shows which source
    // was used.
    const QImage own = solid({230, 190}, Qt::yellow);
    const QImage image = captureWindowImage(window, entry, false, [&](quint32 id) {
        asked = id;
        return own;
    });
    EXPECT_EQ(asked, 42u);
    ASSERT_EQ(image.size(), own.size());
    EXPECT_EQ(image.pixel(115, 95), own.pixel(0, 0));
    EXPECT_EQ(alphaAt(image, 0, 0), 0); // its square corners are cut
}

TEST_F(WindowCapture, PartlyOffTheDisplayIsCutAtItsEdgeAndGoneIsAnError)
{
    // Without a window there is no ID to ask for, so the reader below fails the test if it is
    // called.
    window.window.reset();
    window.frame = QRectF(350, 250, 100, 80); // 50 x 50 points on the display
    EXPECT_EQ(captureWindowImage(window, entry, false,
                                 [](quint32) -> QImage {
                                     ADD_FAILURE();
                                     return {};
                                 })
                  .size(),
              QSize(100, 100));
    // The first frame lies wholly past the right edge at 400; the second keeps a strip 1.5 points
    // wide, which also counts as gone.
    for (const QRectF frame : {QRectF(500, 50, 100, 80), QRectF(398.5, 10, 100, 80)}) {
        window.frame = frame;
        try {
            captureWindowImage(window, entry, true, {});
            ADD_FAILURE() << "no error for a window off the display";
        } catch (const foundation::PirkError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("窗口已关闭或无法截取"));
        }
    }
}
