// The watermark overlay's geometry: guide sizes and hits, which guides show, the margin guides
// and the swipe hint; the unplaced guides' breathing.
#include "AnnotationsTestSupport.h"

#include "annotations/WatermarkDrawing.h"
#include "annotations/WatermarkGuides.h"
#include "annotations/WatermarkOverlay.h"
#include "platform/FakeClock.h"
#include "skin/Motion.h"

#include <QPainter>

#include <cmath>

using namespace vq;
using namespace vq::annotations;
using namespace vq::test;

namespace {

using WatermarkGuidesTest = AnnotationsTest;

// An image of pixels shown at scale in an overlay of the shown size.
WatermarkGuideSpace shown(QSizeF pixels, double scale, QSizeF bounds = {})
{
    // Without explicit bounds the overlay is exactly as large as the shown image: 800 by 600
    // pixels at 0.04 give 32 by 24. Explicit bounds let a test make the overlay smaller than the
    // image.
    WatermarkGuideSpace space;
    space.image = pixels;
    space.imageToOverlay = QTransform::fromScale(scale, scale);
    space.bounds = QRectF(QPointF(0, 0), bounds.isEmpty() ? pixels * scale : bounds);
    return space;
}

// The margins keep their default values here; tests that need others change their own copy.
WatermarkGuidePlacement placement()
{
    WatermarkGuidePlacement p;
    p.content.text = QStringLiteral("Vorquell");
    p.content.color = kDefaultWatermarkColor;
    return p;
}

WatermarkOverlayFlags activeFlags()
{
    WatermarkOverlayFlags flags;
    flags.active = true;
    return flags;
}

// The order of the looks is kept, so comparing the result with a list also checks the order in
// which guides are offered.
QList<WatermarkPosition> positions(const QList<WatermarkGuideLook>& looks)
{
    QList<WatermarkPosition> out;
    for (const auto& look : looks) {
        out.append(look.position);
    }
    return out;
}

} // namespace

TEST_F(WatermarkGuidesTest, GuidesGrowWithTheShownImageWithinTheirLimits)
{
    struct Case {
        QSizeF pixels;
        double scale;
        double size;
    };
    // A 1000 pixel image at 0.1 is shown 100 wide and gets the smallest size, 14, while 6000 at
    // full scale stops at 46. An empty image still gets a usable 26 rather than 0.
    for (const Case& c :
         {Case{{1000, 1000}, 0.1, 14}, Case{{6000, 6000}, 1, 46}, Case{{340, 340}, 1, 26}, Case{{0, 0}, 1, 26}}) {
        EXPECT_EQ(watermarkGuideSize(shown(c.pixels, c.scale), placement()), c.size)
            << c.pixels.width() << " at " << c.scale;
    }
}

TEST_F(WatermarkGuidesTest, APointHitsTheNearestGuideWithinItsReach)
{
    const WatermarkGuideSpace space = shown({800, 600}, 1);
    const auto p = placement();
    const double D = watermarkGuideSize(space, p);
    // From 18 upwards, 0.92 D is at least 16.56 and so exceeds the fixed 16. Only then is a point
    // at 0.92 D + 1 truly out of reach, as the miss below needs.
    ASSERT_GE(D, 18);
    const double reach = std::max(0.92 * D, 16.0);
    const QPointF topRight = watermarkGuideCentre(WatermarkPosition::topRight, p, space.image);
    // A point exactly at the reach still counts as a hit.
    EXPECT_EQ(watermarkPositionAt(topRight + QPointF(0, reach), space, p), WatermarkPosition::topRight);
    EXPECT_EQ(watermarkPositionAt(topRight + QPointF(0, 0.92 * D + 1), space, p), std::nullopt);
    // Halfway between the top corners of an image shown tiny: the earlier position wins the tie.
    const WatermarkGuideSpace tiny = shown({800, 600}, 0.04);
    // The centres are in image pixels. At scale 0.04 half the image width is only 16 overlay
    // points, so the midpoint can be within reach of both corners. Moving it up by 100 pixels
    // keeps the corners equally far and takes it away from the centre guide.
    const QPointF left = watermarkGuideCentre(WatermarkPosition::topLeft, p, tiny.image);
    const QPointF right = watermarkGuideCentre(WatermarkPosition::topRight, p, tiny.image);
    EXPECT_EQ(watermarkPositionAt((left + right) / 2 - QPointF(0, 100), tiny, p), WatermarkPosition::topLeft);
    // An empty image has no positions to hit, even though a guide size exists for it.
    EXPECT_EQ(watermarkPositionAt(QPointF(10, 10), shown({0, 0}, 1), p), std::nullopt);
}

TEST_F(WatermarkGuidesTest, WithAMarkTheOtherGuidesShowOnlyWhileHoveringAwayFromIt)
{
    const WatermarkGuideSpace space = shown({800, 600}, 1);
    const auto p = placement();
    WatermarkOverlayFlags flags = activeFlags();
    EXPECT_EQ(watermarkGuideLooks(space, p, flags).size(), 5) << "no mark: all five";

    WatermarkMark mark;
    mark.content = p.content;
    mark.position = WatermarkPosition::topLeft;
    flags.mark = mark;
    EXPECT_TRUE(watermarkGuideLooks(space, p, flags).isEmpty()) << "no hover";
    // The pointer is put in the middle of the rectangle where the mark is drawn, which keeps the
    // other guides hidden.
    flags.hover = watermarkMarkRect(mark, 800, 600).center();
    EXPECT_TRUE(watermarkGuideLooks(space, p, flags).isEmpty()) << "hovering the mark";
    flags.hover = QPointF(700, 500);
    const auto looks = watermarkGuideLooks(space, p, flags);
    // The top left is left out because the mark already occupies it; the remaining four keep their
    // usual order.
    EXPECT_EQ(positions(looks),
              (QList{WatermarkPosition::topRight, WatermarkPosition::bottomLeft, WatermarkPosition::bottomRight,
                     WatermarkPosition::center}));
    for (const auto& look : looks) {
        // The pointer at (700, 500) is nearest to the bottom right, so that ring is drawn strongly
        // and the others stay faint.
        EXPECT_EQ(look.ringOpacity, look.position == WatermarkPosition::bottomRight ? 0.94 : 0.24);
    }
    // The flags hold their own copy of the mark, so it is changed there. A tiled mark occupies no
    // single position, and all five remain on offer.
    flags.mark->position = WatermarkPosition::tiled;
    flags.hover = QPointF(400, 300);
    EXPECT_EQ(watermarkGuideLooks(space, p, flags).size(), 5) << "a tiled mark: every guide";
    // The clean preview overrides a hover and mark that would otherwise show every guide.
    flags.cleanPreview = true;
    EXPECT_TRUE(watermarkGuideLooks(space, p, flags).isEmpty());
}

TEST_F(WatermarkGuidesTest, MarginGuidesNeedRoomAndBrightenOnADetent)
{
    auto p = placement();
    WatermarkOverlayFlags flags = activeFlags();
    flags.showingMarginGuides = true;
    const auto guides = watermarkMarginGuides(shown({800, 600}, 1), p, flags);
    ASSERT_TRUE(guides);
    // The placement's default margins rest on a detent and give the bright lines; 0.05 lies off
    // one and gives the dimmer 0.44.
    EXPECT_EQ(guides->hairlineOpacity, 0.76);
    p.marginRatio = 0.05;
    EXPECT_EQ(watermarkMarginGuides(shown({800, 600}, 1), p, flags)->hairlineOpacity, 0.44);
    // The room is judged by the overlay's bounds: the image is still 800 by 600, but an overlay 39
    // wide gets no guides.
    EXPECT_FALSE(watermarkMarginGuides(shown({800, 600}, 1, {39, 600}), p, flags));
    // Margins of 0.25 on a 200 pixel image take 50 from each side, and the large scale crowds the
    // rest. The frame must still keep 8 in both directions instead of collapsing or turning inside
    // out.
    p.marginRatio = p.marginYRatio = 0.25;
    p.content.scale = 10;
    const auto crowded = watermarkMarginGuides(shown({200, 200}, 1), p, flags);
    ASSERT_TRUE(crowded);
    EXPECT_GE(crowded->frame.width(), 8);
    EXPECT_GE(crowded->frame.height(), 8);
}

TEST_F(WatermarkGuidesTest, TheSwipeHintNeedsRoomAndKeepsItsPillInside)
{
    const auto p = placement();
    const WatermarkOverlayFlags flags = activeFlags();
    // A width of 169 is refused despite ample height, while 170 by 130 is accepted.
    EXPECT_FALSE(watermarkSwipeHint(shown({169, 400}, 1), p, flags, 60));
    const auto small = watermarkSwipeHint(shown({170, 130}, 1), p, flags, 30);
    ASSERT_TRUE(small);
    EXPECT_EQ(small->pill.width(), 72);
    // On an overlay 130 high the pill's top may be at 98 at the lowest, which leaves it 32 of
    // room.
    EXPECT_LE(small->pill.top(), 130 - 32);
    const auto regular = watermarkSwipeHint(shown({340, 300}, 1), p, flags, 70);
    ASSERT_TRUE(regular);
    // The scale comes from the height of this 340 by 300 image; the width alone would give 1.
    EXPECT_NEAR(regular->scale, 300.0 / 340, 1e-9);
    EXPECT_EQ(regular->pill.width(), 90);
    WatermarkOverlayFlags marked = flags;
    // A mark with no content set is enough to remove the hint.
    marked.mark = WatermarkMark{};
    EXPECT_FALSE(watermarkSwipeHint(shown({340, 300}, 1), p, marked, 70)) << "gone once a mark exists";
}

TEST_F(WatermarkGuidesTest, TheOverlayKeepsItsFlagsAndOffersThePositionsOnlyWhileActive)
{
    WatermarkOverlay overlay;
    overlay.resize(800, 600);
    overlay.setImageSpace([] { return QSizeF(800, 600); }, [] { return QTransform(); });
    QList<WatermarkPosition> selected;
    QObject::connect(&overlay, &WatermarkOverlay::positionSelected,
                     [&](WatermarkPosition position) { selected.append(position); });
    // The refused call must emit nothing either: the list compared below holds only the one
    // position from the call made while active.
    EXPECT_FALSE(overlay.performAccessibilityAction(WatermarkPosition::tiled));
    overlay.setActive(true);
    EXPECT_TRUE(overlay.performAccessibilityAction(WatermarkPosition::tiled));
    EXPECT_EQ(selected, QList{WatermarkPosition::tiled});

    overlay.setHoverPoint(QPointF(10, 10));
    overlay.setHoverPoint(QPointF(10.5, 10));
    // The stored point stays at 10 after a move of 0.5, so tiny pointer movements do not change
    // the flags.
    EXPECT_EQ(overlay.flags().hover, QPointF(10, 10)) << "a move under one pixel is ignored";
    overlay.setCleanPreview(true);
    overlay.setSpacePreview(true);
    // Switching the mode off drops the hover and both previews, so none of them is still there
    // when the mode returns.
    overlay.setActive(false);
    EXPECT_FALSE(overlay.flags().hover);
    EXPECT_FALSE(overlay.flags().cleanPreview);
    EXPECT_FALSE(overlay.flags().spacePreview);
    // The result tells whether the margin changed: 0.04005 is too close to the current 0.04 to
    // count, while 0.05 does.
    EXPECT_FALSE(overlay.setMarginValue(false, 0.04 + 0.00005));
    EXPECT_TRUE(overlay.setMarginValue(false, 0.05));
}

TEST_F(WatermarkGuidesTest, UnplacedGuidesBreatheUntilAMarkExistsOrMotionIsReduced)
{
    // One pulse lasts 2.1 seconds, with its low point at 0 and its high point at 1.05. Halfway
    // between, the ring is at (0.65 + 1) / 2 = 0.825 and the disc at 0.60. The entry at 3.15 is
    // 2.1 + 1.05 and checks that the pulse repeats.
    const struct {
        double seconds, ring, disc;
    } pulse[] = {{0, 0.65, 0.48},      {0.525, 0.825, 0.60}, {1.05, 1, 0.72},
                 {1.575, 0.825, 0.60}, {2.1, 0.65, 0.48},    {3.15, 1, 0.72}};
    for (const auto& p : pulse) {
        const WatermarkGuideBreath b = watermarkGuideBreath(p.seconds);
        EXPECT_NEAR(b.ring, p.ring, 1e-9) << p.seconds;
        EXPECT_NEAR(b.disc, p.disc, 1e-9) << p.seconds;
    }

    auto clock = std::make_shared<platform::FakeClock>();
    // The fake clock is installed before the overlay exists, so the pulse moves only when the test
    // advances it.
    platform::ScopedService<platform::Clock> clockGuard(clock);
    bool reduced = false;
    // The provider refers to a local variable, so it must be removed before this function ends.
    skin::setReducedMotionProvider([&reduced] { return reduced; });
    {
        // The inner block destroys the overlay while the clock and the motion provider are still
        // in place.
        WatermarkOverlay overlay;
        overlay.resize(800, 600);
        overlay.setImageSpace([] { return QSizeF(800, 600); }, [] { return QTransform(); });
        overlay.show();
        EXPECT_FALSE(overlay.breathing()) << "no guides while the mode is off";
        overlay.setActive(true);
        ASSERT_TRUE(overlay.breathing());
        // The first look is taken by index below, so an empty list has to stop the test here.
        ASSERT_FALSE(watermarkGuideLooks(overlay.space(), overlay.placement(), overlay.flags()).isEmpty());

        // A guide's white plus (drawn under the ring's opacity) at the pulse's low and high points.
        const QPointF centre = watermarkGuideLooks(overlay.space(), overlay.placement(), overlay.flags())[0].centre;
        // Drawing on black turns opacity into brightness: the more opaque the white plus, the
        // higher the grey at its centre. The contents are painted straight into an image, so no
        // window repaint has to be awaited.
        const auto plusGrey = [&] {
            QImage image(overlay.size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::black);
            QPainter painter(&image);
            overlay.drawContents(painter);
            painter.end();
            return qGray(image.pixel(QPoint(int(std::round(centre.x())), int(std::round(centre.y())))));
        };
        const int low = plusGrey();
        // Half a pulse brings the ring from its lowest opacity to its highest.
        clock->advance(1.05);
        const int high = plusGrey();
        EXPECT_GT(high, low + 20) << "the ring brightens as it breathes";
        overlay.setActive(true); // a refresh keeps the pulse where it is
        EXPECT_EQ(plusGrey(), high);

        overlay.setMark(WatermarkMark{});
        EXPECT_FALSE(overlay.breathing()) << "a placed mark stills the guides";
        // Removing the mark starts the breathing again without the mode being switched off and on.
        overlay.setMark(std::nullopt);
        EXPECT_TRUE(overlay.breathing());
        overlay.hide();
        EXPECT_FALSE(overlay.breathing());
        // The setting changes while the overlay is hidden, and the next show must take it into
        // account.
        reduced = true;
        overlay.show();
        EXPECT_FALSE(overlay.breathing()) << "reduced motion: still guides";
    }
    skin::setReducedMotionProvider(nullptr);
}
