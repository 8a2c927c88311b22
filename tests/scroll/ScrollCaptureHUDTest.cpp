/*
 * Checks the capture HUD from the outside: the frame window's geometry, the pixels and mask of the
 * border, the action behind each key and the list of key grabs. The controller is built directly
 * from a region, a screen, a paused flag and a gradient. Keys go in through handleKey and come out
 * as signals, while the border is rendered to an image and compared with the window's mask.
 */
#include "platform/FakeClock.h"
#include "platform/KeyCodes.h"
#include "scroll/FrameWindowGeometry.h"
#include "scroll/ScrollCaptureHUDController.h"
#include "scroll/ScrollFrameBorderView.h"
#include "skin/FloatingWindow.h"
#include "support/KeptPictures.h"

#include <gtest/gtest.h>

#include <QMap>
#include <QPainter>
#include <QRegion>
#include <QSet>

namespace {

using vq::scroll::FrameWindowGeometry;
using vq::scroll::ScrollCaptureHUDController;
using vq::scroll::ScrollFrameBorderView;

const QGradientStops kSpectrum{{0, Qt::cyan}, {0.5, Qt::magenta}, {1, Qt::cyan}};

TEST(FrameWindowGeometry, PadFollowsTheRoomBelowTheRegion)
{
    struct Case {
        double regionBottom, pad;
        QRectF window;
    };
    const QRectF screen(0, 0, 1920, 1080);
    // The region's y is its lower edge, with y growing upwards. With a pad of 26 the window starts
    // at 300 - 26 = 274 and is 600 + 26 + 6 = 632 high; the sides and top keep 6 points. A region
    // 1 point above the screen's bottom gets a pad of 2, so the window reaches -1.
    for (const Case& c : {Case{300, 26, QRectF(94, 274, 812, 632)}, Case{40, 26, QRectF(94, 14, 812, 632)},
                          Case{1, 2, QRectF(94, -1, 812, 608)}}) {
        const FrameWindowGeometry g(QRectF(100, c.regionBottom, 800, 600), screen);
        EXPECT_EQ(g.pad, c.pad) << c.regionBottom;
        EXPECT_EQ(g.windowFrame, c.window) << c.regionBottom;
        // The cue needs room in the pad: it exists at 26 and is absent at 2.
        EXPECT_EQ(g.cueCentre().has_value(), c.pad >= 16) << c.regionBottom;
    }
}

// X11 pictures hold every window: the frame's shape, and all it draws, stay outside the region.
TEST(ScrollCaptureHUD, TheFrameNeverCoversTheRegion)
{
    auto clock = std::make_shared<vq::platform::FakeClock>();
    vq::platform::ScopedService<vq::platform::Clock> guard(clock);
    for (const bool paused : {true, false}) {
        ScrollCaptureHUDController hud(QRectF(100, 300, 400, 300), QRectF(0, 0, 1920, 1080), paused, kSpectrum);
        // Rounded outwards to whole pixels, so a pixel the region covers only in part counts as
        // inside.
        const QRect region = hud.geometry().regionInWindow().toAlignedRect();
        const QRegion shape = hud.border()->mask();
        // An empty region would pass the intersection check below without proving anything.
        ASSERT_FALSE(shape.isEmpty());
        EXPECT_FALSE(shape.intersects(region));
        // Gives the view the border window's size, so picture and mask can be compared pixel by
        // pixel.
        hud.frameView()->resize(hud.border()->size());
        const QImage picture = hud.frameView()->renderAt(1.0);
        // The dark backdrop serves only the kept picture; the counts below read the alpha of the
        // original.
        QImage shown(picture.size(), QImage::Format_ARGB32_Premultiplied);
        shown.fill(QColor(40, 44, 52));
        QPainter(&shown).drawImage(0, 0, picture);
        vq::test::keepRendered(shown, QStringLiteral("scroll-border-%1.png").arg(paused ? "paused" : "running"));

        int inside = 0, rail = 0;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                const bool drawn = qAlpha(picture.pixel(x, y)) > 0;
                inside += drawn && region.contains(QPoint(x, y)) ? 1 : 0;
                rail += drawn && !region.contains(QPoint(x, y)) && shape.contains(QPoint(x, y)) ? 1 : 0;
            }
        }
        EXPECT_EQ(inside, 0);
        // 1400 is the region's perimeter, so a border that paints nothing, or only scattered
        // pixels, fails.
        EXPECT_GT(rail, 2 * (400 + 300));
    }
}

TEST(ScrollCaptureHUD, KeysActByTheTable)
{
    struct Case {
        quint16 code;
        bool command;
        bool handled;
        const char* action;
    };
    // Command leaves 53 working but makes 18 and 49 unhandled, and an unhandled key must emit no
    // signal.
    const Case cases[] = {
        {53, true, true, "cancel"},   {53, false, true, "cancel"},  {18, true, false, ""},
        {19, false, true, "speed 1"}, {21, false, true, "speed 3"}, {36, false, true, "done"},
        {76, false, true, "done"},    {49, false, true, "toggle"},  {49, true, false, ""},
        {0, false, false, ""},
    };
    for (const Case& c : cases) {
        // A fresh HUD for each case, because the dismissal at the end of the loop stops it
        // handling keys.
        ScrollCaptureHUDController hud(QRectF(100, 300, 400, 300), QRectF(0, 0, 1920, 1080), true, kSpectrum);
        std::string action;
        QObject::connect(&hud, &ScrollCaptureHUDController::cancelRequested, [&] { action = "cancel"; });
        QObject::connect(&hud, &ScrollCaptureHUDController::doneRequested, [&] { action = "done"; });
        QObject::connect(&hud, &ScrollCaptureHUDController::pauseToggleRequested, [&] { action = "toggle"; });
        QObject::connect(&hud, &ScrollCaptureHUDController::speedSelected,
                         [&](int s) { action = "speed " + std::to_string(s); });
        EXPECT_EQ(hud.handleKey(c.code, c.command), c.handled) << c.code;
        EXPECT_EQ(action, c.action) << c.code;
        hud.dismiss();
        // A second dismissal must be harmless. Afterwards even 53, which a live HUD handles, is
        // refused.
        hud.dismiss();
        EXPECT_FALSE(hud.handleKey(53, false));
    }
}

} // namespace

namespace {

TEST(ScrollCaptureHUD, EscIsGrabbedWithEveryModifierAndTheOtherKeysWithShift)
{
    using namespace vq::platform::keymod;
    const auto grabs = ScrollCaptureHUDController::keyGrabs();
    QMap<quint16, QList<quint32>> byKey;
    QSet<quint32> ids;
    for (const auto& g : grabs) {
        byKey[g.code].append(g.modifiers);
        ids.insert(g.id);
    }
    // The set drops duplicates, so equal sizes mean that no identifier is shared.
    EXPECT_EQ(ids.size(), grabs.size()) << "each grab reports its own identifier";
    // Four modifiers, each held or not, make 2 × 2 × 2 × 2 = 16 combinations; the loop below
    // samples four of them, from none to all.
    EXPECT_EQ(byKey.value(53).size(), 16);
    for (const quint32 mods : {0u, control, shift | option, control | option | command | shift}) {
        EXPECT_TRUE(byKey.value(53).contains(mods)) << mods;
    }
    for (const quint16 code : {18, 19, 20, 21, 36, 76, 49}) {
        // List equality also fixes the order and the count: the bare key first, then Shift, and no
        // other combination.
        EXPECT_EQ(byKey.value(code), (QList<quint32>{0, shift})) << code;
    }
}

} // namespace
