#include "foundation/NotchGeometry.h"
#include "platform/FakeScreens.h"

#include <gtest/gtest.h>

namespace {

using vq::foundation::NotchKind;

// A 1512 x 982 built-in display at the origin; its top edge is at y = 982. Every test uses its
// own display identifiers, because recognised displays are remembered for the process.
const QRectF kFrame(0, 0, 1512, 982);
const QRectF kVisible(0, 0, 1512, 945);

// The areas left and right of a cut-out of the given width, centred, inset pt high.
std::pair<QRectF, QRectF> areasAround(double gap, double inset)
{
    const double leftEdge = (kFrame.width() - gap) / 2.0;
    return {QRectF(0, 982 - inset, leftEdge, inset),
            QRectF(leftEdge + gap, 982 - inset, kFrame.width() - leftEdge - gap, inset)};
}

vq::foundation::NotchGeometry measured(quint32 id, double gap, double inset)
{
    const auto [left, right] = areasAround(gap, inset);
    return vq::foundation::computeNotchGeometry(left, right, id, kFrame, kVisible, inset);
}

TEST(NotchGeometry, AWideCutOutIsAnInsetUnlessTheDisplayWasRecognisedBefore)
{
    const vq::foundation::NotchGeometry wide = measured(1001, 200, 37);
    EXPECT_EQ(wide.kind, NotchKind::insetOnly);
    EXPECT_EQ(wide.notchRect, QRectF(656, 945, 200, 37));
    EXPECT_EQ(wide.anchorRect, QRectF(656, 945, 200, 37));
    EXPECT_FALSE(wide.hasNotch());

    // 100 pt is recognised (100 / 1512 < 0.095) and remembered; beyond 96 pt it is oversized.
    const vq::foundation::NotchGeometry recognised = measured(1002, 100, 37);
    EXPECT_EQ(recognised.kind, NotchKind::oversizedNotch);
    EXPECT_EQ(recognised.notchRect, std::nullopt);
    EXPECT_EQ(recognised.anchorRect, QRectF(706, 945, 100, 37));

    const vq::foundation::NotchGeometry rememberedWide = measured(1002, 200, 37);
    EXPECT_EQ(rememberedWide.kind, NotchKind::oversizedNotch);
    EXPECT_EQ(rememberedWide.notchRect, std::nullopt);
    EXPECT_EQ(rememberedWide.anchorRect, QRectF(656, 945, 200, 37));
    EXPECT_TRUE(rememberedWide.hasNotch());
}

TEST(NotchGeometry, ANotchIsAtLeast58WideCentredOnTheGapAtAWholeX)
{
    const QRectF left(0, 950, 700, 32);
    const QRectF right(760.3, 950, 751.7, 32);
    const vq::foundation::NotchGeometry g =
        vq::foundation::computeNotchGeometry(left, right, 1101, kFrame, kVisible, 32);
    EXPECT_EQ(g.kind, NotchKind::notch);
    // ceil(60.3) = 61; (700 + 760.3) / 2 - 30.5 = 699.65, rounded to 700; top 8.5 under the frame's.
    EXPECT_EQ(g.notchRect, QRectF(700, 982 - 8.5 - 31, 61, 31));
    EXPECT_EQ(g.anchorRect, g.notchRect);
    EXPECT_EQ(g.safeAreaTop, 32);
    EXPECT_EQ(g.frame, kFrame);
    EXPECT_EQ(g.visibleFrame, kVisible);

    const vq::foundation::NotchGeometry narrow = measured(1102, 30, 32);
    EXPECT_EQ(narrow.notchRect, QRectF(727, 942.5, 58, 31)); // round(756 - 29)
}

TEST(NotchGeometry, KindsAtTheThresholds)
{
    const struct {
        const char* what;
        quint32 id;
        double gap;
        double inset;
        NotchKind expected;
    } cases[] = {
        {"no inset below 20 pt", 1201, 60, 19.9, NotchKind::none},
        {"an inset of 20 pt counts", 1202, 60, 20, NotchKind::notch},
        {"inset beyond 52 pt is oversized", 1203, 60, 52.5, NotchKind::oversizedNotch},
        {"inset of 52 pt is not", 1204, 60, 52, NotchKind::notch},
        {"gap of 96 pt is a plain notch", 1205, 96, 37, NotchKind::notch},
        {"gap of 120 pt is not recognised", 1206, 120, 37, NotchKind::insetOnly},
        {"an unknown display is never remembered", 0, 200, 37, NotchKind::insetOnly},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(measured(c.id, c.gap, c.inset).kind, c.expected) << c.what;
    }
    // 100 pt on a 1000-pt wide frame is 0.1 of it: too large a share.
    const vq::foundation::NotchGeometry share = vq::foundation::computeNotchGeometry(
        QRectF(0, 0, 450, 37), QRectF(550, 0, 450, 37), 1207, QRectF(0, 0, 1000, 3000), QRectF(), 37);
    EXPECT_EQ(share.kind, NotchKind::insetOnly);
}

TEST(NotchGeometry, WithoutMeasurementTheShapeDecidesAndARecognisedDisplayKeepsItsNotch)
{
    // First call measured and recognised; the second lacks the auxiliary areas.
    EXPECT_EQ(measured(1301, 60, 32).kind, NotchKind::notch);
    const vq::foundation::NotchGeometry later =
        vq::foundation::computeNotchGeometry(std::nullopt, std::nullopt, 1301, kFrame, kVisible, 32);
    EXPECT_EQ(later.kind, NotchKind::notch);
    EXPECT_EQ(later.notchRect, QRectF(727, 942.5, 58, 31));

    // An unknown display as wide as 16:9 is an inset band of 188 pt, not rounded.
    const QRectF wide(0.5, 0, 1920, 1080);
    const vq::foundation::NotchGeometry band =
        vq::foundation::computeNotchGeometry(std::nullopt, std::nullopt, 1302, wide, wide, 32);
    EXPECT_EQ(band.kind, NotchKind::insetOnly);
    EXPECT_EQ(band.anchorRect, QRectF(960.5 - 94, 1048, 188, 32));

    // A tall-enough inset on a screen narrower than 1.533 : 1 is estimated as a notch and remembered.
    const QRectF laptop(0, 0, 1512, 1000); // 1.512 : 1; the 982-pt frame above is 1.54 : 1
    EXPECT_EQ(vq::foundation::computeNotchGeometry(std::nullopt, std::nullopt, 1303, laptop, laptop, 28).kind,
              NotchKind::notch);
    EXPECT_EQ(vq::foundation::computeNotchGeometry(std::nullopt, std::nullopt, 1303, laptop, laptop, 21).kind,
              NotchKind::notch);
    EXPECT_EQ(vq::foundation::computeNotchGeometry(std::nullopt, std::nullopt, 1304, laptop, laptop, 27.9).kind,
              NotchKind::insetOnly);
    EXPECT_EQ(vq::foundation::computeNotchGeometry(std::nullopt, std::nullopt, 1305, kFrame, kVisible, 40).kind,
              NotchKind::insetOnly);

    // A gap under 8 pt is no measurement either.
    const auto [left, right] = areasAround(7.9, 24);
    EXPECT_EQ(vq::foundation::computeNotchGeometry(left, right, 1306, QRectF(0, 0, 1920, 1080), QRectF(), 24).kind,
              NotchKind::insetOnly);
}

TEST(NotchGeometry, RealScreensReportNoNotch)
{
    const auto screen = std::make_shared<const vq::platform::ScreenInfo>(
        vq::platform::FakeScreens::display(1401, QRectF(0, 0, 1920, 1080)));
    const vq::foundation::NotchGeometry g = vq::foundation::notchGeometry(screen);
    EXPECT_EQ(g.kind, NotchKind::none);
    EXPECT_EQ(g.anchorRect, std::nullopt);
    EXPECT_EQ(g.frame, QRectF(0, 0, 1920, 1080));
}

} // namespace
