// The panes' shared magnification, on bare viewport geometries.
#include "comparison/model/SynchronisedZoom.h"
#include "editor/window/ViewportGeometry.h"

#include <gtest/gtest.h>

#include <memory>

using namespace vq::comparison;
using vq::editor::ViewportGeometry;

namespace {

struct GeometryPane : ZoomablePane {
    GeometryPane(QSize image, QSizeF view, double scale)
    {
        geometry.setImageSize(image);
        geometry.setViewSize(view);
        geometry.setBackingScale(scale);
        this->scale = scale;
    }
    double magnification() const override { return geometry.magnification(); }
    double actualPixelMagnification() const override { return scale > 1.01 ? 1 / scale : 1; }
    void fitOwn() override { geometry.fitToWindow(); }
    void zoomAboutCentre(double m) override { geometry.setZoom(m); }
    QSize imageSize() const override { return geometry.imageSize(); }
    void zoomAbout(double m, QPointF point) override { geometry.setZoom(m, point); }
    void panBy(double dx, double dy) override { geometry.panBy(dx, dy); }

    ViewportGeometry geometry;
    double scale = 1;
};

struct Zoom : ::testing::Test {
    // Two very different images in panes of 479 x 564 points on a 2x display.
    GeometryPane big{QSize(4000, 3000), QSizeF(479, 564), 2};
    GeometryPane small{QSize(800, 600), QSizeF(479, 564), 2};
    SynchronisedZoom zoom{{&big, &small}};
    int activated = -1;
    int changes = 0;

    void SetUp() override
    {
        QObject::connect(&zoom, &SynchronisedZoom::activationRequested, [this](int index) { activated = index; });
        QObject::connect(&zoom, &SynchronisedZoom::changed, [this] { ++changes; });
    }
};

} // namespace

TEST_F(Zoom, ASynchronisedFitGivesEveryPaneTheSmallestFitElseEachItsOwn)
{
    zoom.fitPanes();
    EXPECT_NEAR(big.magnification(), 0.11975, 1e-9);
    EXPECT_NEAR(small.magnification(), 0.11975, 1e-9);
    // Centred on its own image.
    EXPECT_NEAR(small.geometry.clipBounds().center().x(), 400, 1e-6);
    EXPECT_TRUE(zoom.syncFitted());

    zoom.setSync(false);
    zoom.fitPanes();
    EXPECT_NEAR(big.magnification(), 0.11975, 1e-9);
    EXPECT_DOUBLE_EQ(small.magnification(), 0.5);  // capped at actual pixels
    EXPECT_FALSE(zoom.linking());
}

TEST_F(Zoom, StepsAreSharedAndClampedWithSyncOnAndActOnTheActivePaneWithItOff)
{
    big.zoomAboutCentre(7);
    zoom.zoomBy(1.25);
    EXPECT_DOUBLE_EQ(big.magnification(), 8);
    EXPECT_DOUBLE_EQ(small.magnification(), 8);
    EXPECT_FALSE(zoom.syncFitted());

    zoom.setSync(false);
    zoom.zoomBy(0.8);
    EXPECT_DOUBLE_EQ(big.magnification(), 6.4);
    EXPECT_DOUBLE_EQ(small.magnification(), 8);

    zoom.setSync(true);  // every pane takes the active pane's magnification
    EXPECT_DOUBLE_EQ(small.magnification(), 6.4);
}

TEST_F(Zoom, APaneThatZoomedItselfBecomesActiveAndTheOthersFollowButKeepTheirScroll)
{
    zoom.fitPanes();
    big.zoomAboutCentre(1);
    big.geometry.panBy(-200, 0);
    const QPointF bigOrigin = big.geometry.boundsOrigin();
    small.zoomAboutCentre(0.3);
    zoom.paneZoomed(1);
    EXPECT_EQ(activated, 1);
    EXPECT_EQ(zoom.activeIndex(), 1);
    EXPECT_DOUBLE_EQ(big.magnification(), 0.3);
    EXPECT_FALSE(zoom.syncFitted());
    // The other pane zoomed about the middle of what it showed, not onto the zoomed pane's place.
    const QPointF middleBefore = bigOrigin + QPointF(479, 564) / 2;
    EXPECT_NEAR(big.geometry.clipBounds().center().x(), middleBefore.x(), 1.0);
}

TEST_F(Zoom, OnlyASynchronisedFitFollowsALayoutPass)
{
    zoom.fitPanes();
    zoom.zoomToActualPixels();  // keeps syncFitted
    EXPECT_DOUBLE_EQ(big.magnification(), 0.5);
    big.geometry.setViewSize(QSizeF(300, 300));
    zoom.afterLayout();
    EXPECT_NEAR(big.magnification(), 300.0 / 4000, 1e-9);

    zoom.zoomBy(1.25);
    const double zoomed = big.magnification();
    big.geometry.setViewSize(QSizeF(479, 564));
    zoom.afterLayout();
    EXPECT_DOUBLE_EQ(big.magnification(), zoomed);
}

TEST_F(Zoom, AReportDuringTheZoomsOwnChangeIsIgnored)
{
    QObject::connect(&zoom, &SynchronisedZoom::changed, [this] { zoom.paneZoomed(1); });
    zoom.zoomBy(1.25);
    EXPECT_EQ(activated, -1);
}

TEST(LinkedViews, AWheelStepAndAPanMoveEveryPaneAlikeWithSyncOnAndOnlyTheirOwnPaneWithItOff)
{
    // A before and an after of one size, and a half-size third, at actual pixels on a 1x display.
    GeometryPane before{QSize(2000, 1500), QSizeF(400, 300), 1};
    GeometryPane after{QSize(2000, 1500), QSizeF(400, 300), 1};
    GeometryPane half{QSize(1000, 750), QSizeF(400, 300), 1};
    SynchronisedZoom zoom{{&before, &after, &half}};
    zoom.fitPanes();
    zoom.zoomToActualPixels();

    // The wheel over pixel (1500, 400) of the first pane: the same pixel stays put in the second,
    // the matching one (750, 200) in the third.
    const auto viewOf = [](const GeometryPane& pane, QPointF p) {
        return (p - pane.geometry.clipBounds().topLeft()) * pane.magnification();
    };
    const QPointF inAfter = viewOf(after, {1500, 400});
    const QPointF inHalf = viewOf(half, {750, 200});
    before.zoomAbout(2, {1500, 400});
    zoom.paneZoomed(0, QPointF(1500, 400));
    EXPECT_DOUBLE_EQ(after.magnification(), 2);
    EXPECT_NEAR(viewOf(after, {1500, 400}).x(), inAfter.x(), 1e-6);
    EXPECT_NEAR(viewOf(after, {1500, 400}).y(), inAfter.y(), 1e-6);
    EXPECT_NEAR(viewOf(half, {750, 200}).x(), inHalf.x(), 1e-6);

    // A drag in the second pane moves the others by as much.
    const QPointF first = before.geometry.clipBounds().topLeft();
    const QPointF third = half.geometry.clipBounds().topLeft();
    after.panBy(-40, 20);
    zoom.panePanned(1, -40, 20);
    EXPECT_EQ(before.geometry.clipBounds().topLeft(), after.geometry.clipBounds().topLeft());
    EXPECT_NE(before.geometry.clipBounds().topLeft(), first);
    EXPECT_NE(half.geometry.clipBounds().topLeft(), third);

    zoom.setSync(false);
    const QPointF kept = before.geometry.clipBounds().topLeft();
    after.panBy(-40, 20);
    zoom.panePanned(1, -40, 20);
    EXPECT_EQ(before.geometry.clipBounds().topLeft(), kept);
}
