// The panes' shared magnification, on bare viewport geometries.
#include "comparison/model/SynchronisedZoom.h"
#include "editor/window/ViewportGeometry.h"

#include <gtest/gtest.h>

#include <QLineF>

#include <array>
#include <functional>

using namespace vq::comparison;
using vq::editor::ViewportGeometry;

namespace {

// Exercises the shared zoom without widgets: this pane forwards the zoom interface to a bare
// viewport geometry, and SynchronisedZoom drives several such panes through pointers. Control runs
// both ways. Calls on the zoom change the panes, while a pane that zooms itself changes its
// geometry first and then reports its index through paneZoomed. The tests read magnifications and
// visible centres back from the geometries, with sync on and off.
struct GeometryPane : ZoomablePane {
    GeometryPane(QSize image, QSizeF view, double scale)
    {
        geometry.setImageSize(image);
        geometry.setViewSize(view);
        geometry.setBackingScale(scale);
        // The parameter hides the member of the same name, so this-> is needed to store it.
        this->scale = scale;
    }
    double magnification() const override { return geometry.magnification(); }
    // One image pixel per display pixel: on a 2x display that is a magnification of 0.5.
    double actualPixelMagnification() const override { return scale > 1.01 ? 1 / scale : 1; }
    void fitOwn() override { geometry.fitToWindow(); }
    void zoomAboutCentre(double m) override { geometry.setZoom(m); }
    void centreOnImage() override
    {
        // The distance from the image's middle is in image coordinates, while panBy takes view
        // distances, hence the multiplication by the magnification. With the centre at x = 500 in
        // an 800 wide image at 0.5, the offset is 100 and the pan 50. A positive pan moves the
        // visible centre back towards smaller x.
        const QPointF off = centre() - QRectF(QPointF(), QSizeF(geometry.imageSize())).center();
        geometry.panBy(off.x() * magnification(), off.y() * magnification());
    }
    // The middle of the visible part in image coordinates, which stays the same when a pane zooms
    // about its centre.
    QPointF centre() const { return geometry.clipBounds().center(); }

    ViewportGeometry geometry;
    double scale = 1;
};

// The panes are declared before the zoom because it is built from their addresses; members are
// destroyed in reverse order, so the panes also outlive it.
struct Zoom : ::testing::Test {
    // Two very different images in panes of 479 x 564 points on a 2x display.
    GeometryPane big{QSize(4000, 3000), QSizeF(479, 564), 2};
    GeometryPane small{QSize(800, 600), QSizeF(479, 564), 2};
    SynchronisedZoom zoom{{&big, &small}};
    // -1 is no valid pane index, so it means that no activation was requested.
    int activated = -1;
    int changes = 0;

    void SetUp() override
    {
        // A connection to a lambda without a context object is direct, so the index is already
        // stored when the call that emitted the signal returns.
        QObject::connect(&zoom, &SynchronisedZoom::activationRequested, [this](int index) { activated = index; });
        QObject::connect(&zoom, &SynchronisedZoom::changed, [this] { ++changes; });
    }
};

} // namespace

TEST_F(Zoom, ASynchronisedFitGivesEveryPaneTheSmallestFitElseEachItsOwn)
{
    zoom.fitPanes();
    // The big image fits at min(479 / 4000, 564 / 3000) = 0.11975. The small one would fit at 0.5,
    // so the smaller value is used for both.
    EXPECT_NEAR(big.magnification(), 0.11975, 1e-9);
    EXPECT_NEAR(small.magnification(), 0.11975, 1e-9);
    // Centred on its own image.
    EXPECT_NEAR(small.geometry.clipBounds().center().x(), 400, 1e-6);
    EXPECT_TRUE(zoom.syncFitted());

    zoom.setSync(false);
    zoom.fitPanes();
    EXPECT_NEAR(big.magnification(), 0.11975, 1e-9);
    EXPECT_DOUBLE_EQ(small.magnification(), 0.5); // capped at actual pixels
    // No linked change may still be marked as running once the call has returned.
    EXPECT_FALSE(zoom.linking());
}

TEST_F(Zoom, StepsAreSharedAndClampedWithSyncOnAndActOnTheActivePaneWithItOff)
{
    big.zoomAboutCentre(7);
    zoom.zoomBy(1.25);
    // 7 * 1.25 = 8.75 is cut to the upper limit of 8.
    EXPECT_DOUBLE_EQ(big.magnification(), 8);
    EXPECT_DOUBLE_EQ(small.magnification(), 8);
    EXPECT_FALSE(zoom.syncFitted());

    zoom.setSync(false);
    zoom.zoomBy(0.8);
    // The first pane is active from the start, so it alone takes the step: 8 * 0.8 = 6.4.
    EXPECT_DOUBLE_EQ(big.magnification(), 6.4);
    EXPECT_DOUBLE_EQ(small.magnification(), 8);

    zoom.setSync(true); // every pane takes the active pane's magnification
    EXPECT_DOUBLE_EQ(small.magnification(), 6.4);
}

TEST_F(Zoom, OnlyASynchronisedFitFollowsALayoutPass)
{
    zoom.fitPanes();
    zoom.zoomToActualPixels(); // keeps syncFitted
    EXPECT_DOUBLE_EQ(big.magnification(), 0.5);
    big.geometry.setViewSize(QSizeF(300, 300));
    zoom.afterLayout();
    // Still marked as fitted, the panes are fitted anew to the changed view: min(300 / 4000, 300 /
    // 3000) = 0.075.
    EXPECT_NEAR(big.magnification(), 300.0 / 4000, 1e-9);

    // A step ends the fitted state, so the next layout pass must leave the magnification alone
    // although the view has grown again.
    zoom.zoomBy(1.25);
    const double zoomed = big.magnification();
    big.geometry.setViewSize(QSizeF(479, 564));
    zoom.afterLayout();
    EXPECT_DOUBLE_EQ(big.magnification(), zoomed);
}

TEST_F(Zoom, AReportDuringTheZoomsOwnChangeIsIgnored)
{
    // The report arrives from inside the zoom's own change. If it were acted on, pane 1 would ask
    // for activation and the index would no longer be -1.
    QObject::connect(&zoom, &SynchronisedZoom::changed, [this] { zoom.paneZoomed(1); });
    zoom.zoomBy(1.25);
    EXPECT_EQ(activated, -1);
}

namespace {

// Where each pane's visible middle should be after an operation.
enum class Centres { kept, keptButPane1, ownImage };

// One row of the table: the operation runs with sync already set, and the magnifications are
// listed in pane order. The operation also receives pane 1 so that it can zoom that pane's
// geometry itself before reporting it.
struct ScrollCase {
    const char* name;
    bool sync;
    std::function<void(SynchronisedZoom&, GeometryPane&)> operation; // given pane 1
    std::array<double, 3> magnifications;
    Centres centres;
};

} // namespace

TEST(ScrollKept, OnlyTheMagnificationIsLinkedAndEveryPaneKeepsItsOwnScrollPosition)
{
    const ScrollCase cases[] = {
        {"a zoom step",
         true,
         [](SynchronisedZoom& z, GeometryPane&) { z.zoomBy(1.25); },
         {1.25, 1.25, 1.25},
         Centres::kept},
        {"a zoom step, sync off",
         false,
         [](SynchronisedZoom& z, GeometryPane&) { z.zoomBy(1.25); },
         {1.25, 1, 1},
         Centres::kept},
        {"actual pixels",
         true,
         [](SynchronisedZoom& z, GeometryPane&) { z.zoomToActualPixels(); },
         {0.5, 0.5, 0.5},
         Centres::kept},
        {"actual pixels, sync off",
         false,
         [](SynchronisedZoom& z, GeometryPane&) { z.zoomToActualPixels(); },
         {0.5, 1, 1},
         Centres::kept},
        // A wheel step over a corner of pane 1: it zooms about the pointer, the others about their middles.
        {"a wheel step in pane 1",
         true,
         [](SynchronisedZoom& z, GeometryPane& p) {
             // The geometry must change before the report, since paneZoomed passes on the
             // magnification the pane already has.
             p.geometry.setZoom(1.6, p.geometry.clipBounds().topLeft() + QPointF(10, 10));
             z.paneZoomed(1);
         },
         {1.6, 1.6, 1.6},
         Centres::keptButPane1},
        {"a wheel step in pane 1, sync off",
         false,
         [](SynchronisedZoom& z, GeometryPane& p) {
             p.geometry.setZoom(1.6, p.geometry.clipBounds().topLeft() + QPointF(10, 10));
             z.paneZoomed(1);
         },
         {1, 1.6, 1},
         Centres::keptButPane1},
        {"sync turned on again",
         false,
         [](SynchronisedZoom& z, GeometryPane&) {
             // With sync off only pane 0 goes to 0.8; turning sync on then brings the others from
             // 1 to the active pane's value.
             z.zoomBy(0.8);
             z.setSync(true);
         },
         {0.8, 0.8, 0.8},
         Centres::kept},
        // The smallest of the fits (400 / 2000 against 400 / 1000), each centred on its own image.
        {"a fit", true, [](SynchronisedZoom& z, GeometryPane&) { z.fitPanes(); }, {0.2, 0.2, 0.2}, Centres::ownImage},
        {"a fit, sync off",
         false,
         [](SynchronisedZoom& z, GeometryPane&) { z.fitPanes(); },
         {0.2, 0.2, 0.4},
         Centres::ownImage},
    };
    for (const ScrollCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Two images of one size and a half-size third on a 2x display, each scrolled elsewhere.
        GeometryPane a{QSize(2000, 1500), QSizeF(400, 300), 2};
        GeometryPane b{QSize(2000, 1500), QSizeF(400, 300), 2};
        GeometryPane half{QSize(1000, 750), QSizeF(400, 300), 2};
        GeometryPane* panes[] = {&a, &b, &half};
        SynchronisedZoom zoom{{&a, &b, &half}};
        // Fitting centres each pane on its image, giving the pans below a known starting point.
        zoom.fitPanes();
        // Small enough to keep each view inside its image even at 0.5. There the half-size pane
        // shows 800 of 1000 pixels across, leaving 100 on either side of the middle, and it is
        // panned by 60.
        const QPointF pans[] = {{150, 90}, {-120, -60}, {60, -30}};
        for (int i = 0; i < 3; ++i) {
            panes[i]->zoomAboutCentre(1);
            panes[i]->geometry.panBy(pans[i].x(), pans[i].y());
        }
        zoom.setSync(c.sync);
        // Taken after the sync setting and just before the operation, so that only the operation's
        // own effect is measured.
        const QPointF before[] = {a.centre(), b.centre(), half.centre()};

        c.operation(zoom, b);

        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            EXPECT_NEAR(panes[i]->magnification(), c.magnifications[size_t(i)], 1e-9);
            const QPointF expected = c.centres == Centres::ownImage
                ? QRectF(QPointF(), QSizeF(panes[i]->geometry.imageSize())).center()
                : before[i];
            if (c.centres == Centres::keptButPane1 && i == 1) {
                // Zooming from 1 to 1.6 near the corner shifts the middle. It lies (190, 140) from
                // the pointer, which shrinks to (118.75, 87.5), a move of about 88 pixels. The
                // check only needs to tell this from a zoom about the centre.
                EXPECT_GT(QLineF(panes[i]->centre(), before[i]).length(), 10);
                continue;
            }
            EXPECT_NEAR(panes[i]->centre().x(), expected.x(), 1e-6);
            EXPECT_NEAR(panes[i]->centre().y(), expected.y(), 1e-6);
        }
        EXPECT_FALSE(zoom.linking());
    }
}

// The pane's own zoom comes first and the report second; the report then makes pane 1 active,
// hands its 0.3 to the other pane and ends the fitted state, so a later layout pass won't undo the
// zoom.
TEST_F(Zoom, APaneThatZoomedItselfBecomesActiveAndShowsTheSyncedZoom)
{
    zoom.fitPanes();
    small.zoomAboutCentre(0.3);
    zoom.paneZoomed(1);
    EXPECT_EQ(activated, 1);
    EXPECT_EQ(zoom.activeIndex(), 1);
    EXPECT_DOUBLE_EQ(big.magnification(), 0.3);
    EXPECT_FALSE(zoom.syncFitted());
}
