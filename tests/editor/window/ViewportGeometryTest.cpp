#include "editor/window/ViewportGeometry.h"

#include <gtest/gtest.h>

using namespace vq::editor;

namespace {

ViewportGeometry viewport(QSize image, QSizeF view, double scale = 1)
{
    ViewportGeometry g;
    g.resetToImage(image);
    g.setViewSize(view);
    g.setBackingScale(scale);
    g.fitToWindow();
    return g;
}

} // namespace

TEST(ViewportGeometry, FitNeverEnlargesPastOnePixelPerDevicePixelAndCentres)
{
    // 100 x 100 in 1000 x 800 on a 2x display fits at 0.5, shown as 100 %, centred both ways.
    ViewportGeometry g = viewport(QSize(100, 100), QSizeF(1000, 800), 2);
    EXPECT_DOUBLE_EQ(g.magnification(), 0.5);
    EXPECT_EQ(zoomPercentText(g.pixelZoom()), "100%");
    EXPECT_EQ(g.imageRectInView(), QRectF(475, 375, 50, 50));
    EXPECT_DOUBLE_EQ(viewport(QSize(100, 100), QSizeF(1000, 800), 1).magnification(), 1.0);
    // 4000 x 1000 in 800 x 600: 0.2, 200 pt empty above and below.
    g = viewport(QSize(4000, 1000), QSizeF(800, 600));
    EXPECT_DOUBLE_EQ(g.magnification(), 0.2);
    EXPECT_EQ(g.imageRectInView(), QRectF(0, 200, 800, 200));
    // Not centred vertically: at the top.
    g.setCentersVertically(false);
    g.fitToWindow();
    EXPECT_EQ(g.imageRectInView().top(), 0);
    // Never below the minimum, a zero side leaves the other and the cap to decide.
    EXPECT_DOUBLE_EQ(viewport(QSize(100000, 10), QSizeF(100, 100)).magnification(), 0.02);
    EXPECT_DOUBLE_EQ(viewport(QSize(0, 50), QSizeF(100, 100)).magnification(), 1.0);
}

TEST(ViewportGeometry, ZoomIsClampedAndKeepsThePointUnderThePointer)
{
    ViewportGeometry g = viewport(QSize(2000, 1000), QSizeF(800, 600));
    g.setZoom(100);
    EXPECT_DOUBLE_EQ(g.magnification(), 8);
    g.setZoom(0.001);
    EXPECT_DOUBLE_EQ(g.magnification(), 0.02);
    g = viewport(QSize(2000, 1000), QSizeF(800, 600));
    g.setZoom(1); // overflowing both ways, so nothing is held centred
    const QPointF pixel(1100, 400);
    const QPointF before = g.imageRectInView().topLeft() + pixel * g.magnification();
    g.setZoom(g.magnification() * wheelZoomFactor(1, false), pixel);
    const QPointF after = g.imageRectInView().topLeft() + pixel * g.magnification();
    EXPECT_NEAR(after.x(), before.x(), 1e-6);
    EXPECT_NEAR(after.y(), before.y(), 1e-6);
    EXPECT_FALSE(g.followsFit());
    // Ctrl+0 fits and follows again.
    EXPECT_TRUE(g.fitToWindow());
    EXPECT_TRUE(g.followsFit());
    EXPECT_FALSE(g.fitToWindow()); // nothing left to change: no report
}

TEST(ViewportGeometry, PanOnlyWhenTheImageOverflows)
{
    ViewportGeometry g = viewport(QSize(1000, 1000), QSizeF(500, 500));
    EXPECT_FALSE(g.canPan());
    const QPointF fitted = g.boundsOrigin();
    g.panBy(50, 50);
    EXPECT_EQ(g.boundsOrigin(), fitted); // nothing to pan: stays centred
    g.setZoom(1);
    EXPECT_TRUE(g.canPan());
    const QPointF origin = g.boundsOrigin();
    g.panBy(-30, 20); // the image follows the pointer
    EXPECT_EQ(g.boundsOrigin(), origin + QPointF(30, -20));
    g.panBy(-100000, -100000);
    EXPECT_EQ(g.boundsOrigin(), QPointF(500, 500)); // held inside the image
    // Overflowing by half a point or less is not pannable.
    ViewportGeometry edge = viewport(QSize(1001, 100), QSizeF(1000.5, 500));
    edge.setZoom(1);
    EXPECT_FALSE(edge.canPan());
}

TEST(ViewportGeometry, PercentTextAndWheelFactor)
{
    EXPECT_EQ(zoomPercentText(0.125), "13%");
    EXPECT_EQ(zoomPercentText(2), "200%");
    EXPECT_EQ(zoomPercentText(1), "100%");
    EXPECT_GT(wheelZoomFactor(1, false), 1); // up zooms in
    EXPECT_LT(wheelZoomFactor(-1, false), 1);
    EXPECT_DOUBLE_EQ(wheelZoomFactor(10, true), wheelZoomFactor(1, false));
}

TEST(ViewportGeometry, ANewImageSizeFitsAgainTheSameSizeKeepsTheZoom)
{
    ViewportGeometry g = viewport(QSize(1000, 1000), QSizeF(500, 500));
    g.setZoom(2);
    EXPECT_FALSE(g.resetToImage(QSize(1000, 1000)));
    EXPECT_FALSE(g.followsFit());
    EXPECT_TRUE(g.resetToImage(QSize(400, 300)));
    EXPECT_TRUE(g.followsFit());
}
