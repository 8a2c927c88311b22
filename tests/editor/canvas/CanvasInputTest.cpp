// The canvas's pointer input as a person gives it: synthetic presses, drags and releases turned
// into callbacks, the pen's hold-to-snap on a fake clock, and the cursor of each tool.
#include "CanvasSupport.h"

#include "editor/canvas/ImageCanvas.h"
#include "editor/tools/SnappedShapeAdjustment.h"
#include "editor/tools/ToolRegistry.h"
#include "platform/FakeClock.h"
#include "platform/Services.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>

#include <cmath>
#include <numbers>

using namespace vq;
using namespace vq::editor;

namespace {

// Records every callback as one line.
struct Recorder {
    QStringList log;
    QList<QPointF> committed;

    static QString point(QPointF p) { return QStringLiteral("(%1,%2)").arg(p.x()).arg(p.y()); }

    void attach(ImageCanvas& canvas)
    {
        QObject::connect(&canvas, &ImageCanvas::committed,
                         [this](const QList<QPointF>& points, ToolId tool, const QColor&) {
                             committed = points;
                             log << QStringLiteral("commit %1 %2 %3")
                                        .arg(toolDescriptor(tool).logName)
                                        .arg(points.size())
                                        .arg(point(points.last()));
                         });
        QObject::connect(&canvas, &ImageCanvas::rulerChanged, [this](const QList<QPointF>& points) {
            log << "ruler " + point(points.first()) + point(points.last());
        });
        QObject::connect(&canvas, &ImageCanvas::rulerCommitted,
                         [this](QPointF a, QPointF b) { log << "measure " + point(a) + point(b); });
        QObject::connect(&canvas, &ImageCanvas::colorPointed, [this](QPointF p, bool pick) {
            log << QStringLiteral("colour %1 %2").arg(point(p)).arg(pick);
        });
        QObject::connect(&canvas, &ImageCanvas::colorPointerLeft, [this] { log << "colour exit"; });
        QObject::connect(&canvas, &ImageCanvas::watermarkPointed, [this](int type, QPointF p) {
            log << QStringLiteral("watermark %1 %2").arg(type).arg(point(p));
        });
        canvas.setStitchPointerHandler([this](QMouseEvent*, QPointF p) {
            log << "stitch " + point(p);
            return false;
        });
        QObject::connect(&canvas, &ImageCanvas::rightClicked, [this] { log << "cancel"; });
        QObject::connect(&canvas, &ImageCanvas::focusRequested, [this] { log << "focus"; });
        QObject::connect(&canvas, &ImageCanvas::penShapeSnapped,
                         [this](const QString& name) { log << "snapped " + name; });
    }
};

// Events with the window position equal to the canvas position, at a zoom: the image is shown
// zoom times its size, so window distances and image distances differ by that factor.
struct Pointer {
    ImageCanvas& canvas;
    double zoom = 1;

    QPointF at(QPointF image) const { return image * zoom; }
    void send(QEvent::Type type, QPointF image, Qt::MouseButton button, Qt::MouseButtons buttons,
              Qt::KeyboardModifiers modifiers = {})
    {
        const QPointF p = at(image);
        QMouseEvent event(type, p, p, p, button, buttons, modifiers);
        QApplication::sendEvent(&canvas, &event);
    }
    void press(QPointF p, Qt::MouseButton button = Qt::LeftButton)
    {
        send(QEvent::MouseButtonPress, p, button, button);
    }
    void drag(QPointF p, Qt::KeyboardModifiers m = {}) { send(QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton, m); }
    void hover(QPointF p) { send(QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton); }
    void release(QPointF p, Qt::KeyboardModifiers m = {})
    {
        send(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton, m);
    }
};

struct CanvasInput : ::testing::Test {
    std::shared_ptr<platform::FakeClock> clock = std::make_shared<platform::FakeClock>();
    platform::ScopedService<platform::Clock> clockGuard{clock};
    ImageCanvas canvas{editor::test::canvasFixture(400, 300)};
    Recorder recorder;
    Pointer pointer{canvas};
    bool attached = false;

    void use(ToolId tool, double zoom = 1)
    {
        canvas.resize(QSize(int(400 * zoom), int(300 * zoom)));
        canvas.setImageRect(QRectF(0, 0, 400 * zoom, 300 * zoom));
        canvas.setTool(tool);
        pointer.zoom = zoom;
        if (!attached) {
            recorder.attach(canvas);
            attached = true;
        }
    }

    // A rough circle (radius 80 about (200, 150), wobbling by 3), drawn as drags.
    void drawRoughCircle(int steps = 48)
    {
        pointer.press({280, 150});
        for (int i = 1; i <= steps; ++i) {
            const double t = 2 * std::numbers::pi * i / steps;
            const double r = 80 + 3 * std::sin(5 * t);
            pointer.drag({200 + r * std::cos(t), 150 + r * std::sin(t)});
        }
    }
};

struct GestureCase {
    ToolId tool;
    QStringList expected;
};

} // namespace

TEST_F(CanvasInput, EachToolTurnsAPressDragAndReleaseIntoItsCallbacks)
{
    const QList<GestureCase> cases = {
        {ToolId::arrow, {"focus", "commit arrow 2 (300,200)"}},
        {ToolId::box, {"focus", "commit box 2 (300,200)"}},
        {ToolId::solidMask, {"focus", "commit mask 2 (300,200)"}},
        {ToolId::mosaicMask, {"focus", "commit mosaic 2 (300,200)"}},
        {ToolId::textSelection, {"focus", "commit text 2 (300,200)"}},
        {ToolId::pen, {"focus", "commit pen 2 (300,200)"}},
        {ToolId::ruler,
         {"focus", "ruler (100,100)(100,100)", "ruler (100,100)(300,200)", "ruler (100,100)(300,200)",
          "measure (100,100)(300,200)"}},
        {ToolId::picker, {"focus", "colour (100,100) 1", "colour (300,200) 0"}},
        {ToolId::watermark, {"focus", "watermark 1 (100,100)", "watermark 6 (300,200)", "watermark 2 (300,200)"}},
        {ToolId::stitch, {"focus", "stitch (100,100)", "stitch (300,200)", "stitch (300,200)"}},
        {ToolId::note, {"focus"}},
        {ToolId::view, {"focus"}},
    };
    for (const GestureCase& c : cases) {
        use(c.tool);
        recorder.log.clear();
        pointer.press({100, 100});
        pointer.drag({300, 200});
        pointer.release({300, 200});
        EXPECT_EQ(recorder.log, c.expected) << toolDescriptor(c.tool).logName.toStdString();
    }
}

TEST_F(CanvasInput, AClickCommitsTwoEqualPointsAndARightPressCancelsKeepingTheGesture)
{
    use(ToolId::box);
    pointer.press({50, 60});
    pointer.release({50, 60});
    EXPECT_EQ(recorder.committed, (QList<QPointF>{{50, 60}, {50, 60}}));
    EXPECT_TRUE(canvas.points().isEmpty());

    pointer.press({50, 60});
    pointer.drag({90, 90});
    recorder.log.clear();
    pointer.press({90, 90}, Qt::RightButton);
    EXPECT_EQ(recorder.log, QStringList{"cancel"});
    EXPECT_EQ(canvas.points().size(), 2) << "the owner's cancel decides what happens to the gesture";

    // Points leaving the image are clamped onto its edge.
    use(ToolId::arrow);
    pointer.press({50, 60});
    pointer.drag({500, -40});
    pointer.release({500, -40});
    EXPECT_EQ(recorder.committed.last(), QPointF(400, 0));
}

// A closed window's canvas tells nobody anything more, whoever listened.
TEST_F(CanvasInput, ATornDownCanvasReportsNothing)
{
    use(ToolId::arrow);
    canvas.teardown();
    pointer.press({100, 100});
    pointer.drag({300, 200});
    pointer.release({300, 200});
    pointer.press({90, 90}, Qt::RightButton);
    canvas.setTool(ToolId::picker);
    pointer.press({10, 10});
    EXPECT_TRUE(recorder.log.isEmpty()) << recorder.log.join(", ").toStdString();
}

TEST_F(CanvasInput, TheRulerWithShiftGoesLevelOrUprightAndThePickerFollowsTheHover)
{
    use(ToolId::ruler);
    pointer.press({100, 100});
    pointer.drag({130, 130}, Qt::ShiftModifier);
    EXPECT_EQ(canvas.points().last(), QPointF(130, 100)) << "a tie is level";
    pointer.drag({110, 130}, Qt::ShiftModifier);
    EXPECT_EQ(canvas.points().last(), QPointF(100, 130));
    pointer.drag({110, 130});
    EXPECT_EQ(canvas.points().last(), QPointF(110, 130)) << "free without Shift";
    pointer.release({110, 130});
    EXPECT_EQ(canvas.points().size(), 2) << "the points stay for the owner";

    use(ToolId::picker);
    EXPECT_TRUE(canvas.hasMouseTracking());
    recorder.log.clear();
    pointer.hover({20, 30});
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&canvas, &leave);
    EXPECT_EQ(recorder.log, (QStringList{"colour (20,30) 0", "colour exit"}));
    use(ToolId::arrow);
    EXPECT_FALSE(canvas.hasMouseTracking());
}

TEST_F(CanvasInput, AHeldRoughCircleSnapsOnceToACleanCircleThatReshapesOnlyBeyondSixPoints)
{
    for (const double zoom : {1.0, 0.5}) {
        SCOPED_TRACE(zoom);
        use(ToolId::pen, zoom);
        recorder.log.clear();
        drawRoughCircle();
        clock->advance(0.41);
        EXPECT_EQ(recorder.log.filter("snapped").size(), 0) << "not before 0.42 s";
        clock->advance(0.02);
        ASSERT_EQ(recorder.log.filter("snapped"), QStringList{"snapped 正圆"});
        EXPECT_EQ(canvas.points().size(), 97) << "the stroke became the circle's outline";
        EXPECT_TRUE(canvas.penSnap().flashing());
        clock->advance(0.28);
        EXPECT_FALSE(canvas.penSnap().flashing());

        // Within 6 window points of the anchor nothing changes.
        const QList<QPointF> snapped = canvas.points();
        const QPointF anchor = canvas.penSnap().rawPoints().last();
        pointer.drag(anchor + QPointF(5.9 / zoom, 0));
        EXPECT_EQ(canvas.points(), snapped);
        // Beyond, the circle follows the pointer's distance from its centre; back inside it still does.
        pointer.drag(anchor + QPointF(40, 0));
        EXPECT_NE(canvas.points(), snapped);
        EXPECT_TRUE(canvas.penSnap().adjusting());
        pointer.drag(anchor + QPointF(1, 0));
        EXPECT_NE(canvas.points(), snapped) << "the reshape goes on inside the radius once started";

        // Holding again never snaps a second time.
        clock->advance(1);
        EXPECT_EQ(recorder.log.filter("snapped").size(), 1);
        pointer.release(anchor + QPointF(1, 0));
        EXPECT_EQ(recorder.committed.size(), 97);
        EXPECT_EQ(recorder.committed.first(), recorder.committed.last()) << "a closed outline";
        EXPECT_FALSE(canvas.penSnap().locked());
    }
}

TEST_F(CanvasInput, ThePenHoldNeedsADragStillWithinFivePointsAndSixRawPoints)
{
    use(ToolId::pen, 2);
    // Pressing and holding without a drag never snaps.
    pointer.press({100, 100});
    clock->advance(2);
    EXPECT_FALSE(canvas.penSnap().holdPending());
    pointer.release({100, 100});

    // Jitter of 5 window points (2.5 image pixels at zoom 2) keeps the hold; 5.01 restarts it.
    drawRoughCircle();
    clock->advance(0.3);
    const QPointF last = canvas.penSnap().rawPoints().last();
    pointer.drag(last + QPointF(2.5, 0));
    clock->advance(0.13);
    EXPECT_EQ(recorder.log.filter("snapped").size(), 1) << "the jitter did not delay the snap";
    pointer.release(last);

    drawRoughCircle();
    clock->advance(0.3);
    pointer.drag(canvas.penSnap().rawPoints().last() + QPointF(2.505, 0));
    clock->advance(0.13);
    EXPECT_EQ(recorder.log.filter("snapped").size(), 1) << "5.01 points restarted the hold";
    clock->advance(0.3);
    EXPECT_EQ(recorder.log.filter("snapped").size(), 2);
    pointer.release({0, 0});

    // Five raw points never snap; released early, the freehand stroke is committed as drawn.
    pointer.press({100, 100});
    for (int i = 1; i <= 4; ++i) {
        pointer.drag({100.0 + 40 * i, 100.0 + (i % 2) * 40});
    }
    clock->advance(1);
    EXPECT_EQ(recorder.log.filter("snapped").size(), 2);
    pointer.release({260, 100});
    EXPECT_EQ(recorder.committed.size(), 5);
}

TEST_F(CanvasInput, ARightPressMidStrokeClearsTheSnapTheHoldAndTheGlow)
{
    use(ToolId::pen);
    drawRoughCircle();
    clock->advance(0.42);
    ASSERT_TRUE(canvas.penSnap().locked());
    pointer.press({0, 0}, Qt::RightButton);
    EXPECT_FALSE(canvas.penSnap().locked());
    EXPECT_FALSE(canvas.penSnap().flashing());
    EXPECT_FALSE(canvas.penSnap().holdPending());
    EXPECT_TRUE(canvas.penSnap().rawPoints().isEmpty());
}

TEST(CanvasCursor, EachToolShowsItsCursor)
{
    struct Case {
        ToolId tool;
        bool canPan;
        bool panning;
        Qt::CursorShape cursor;
    };
    const QList<Case> cases = {
        {ToolId::view, false, false, Qt::ArrowCursor},         {ToolId::view, true, false, Qt::OpenHandCursor},
        {ToolId::view, true, true, Qt::ClosedHandCursor},      {ToolId::stitch, true, false, Qt::OpenHandCursor},
        {ToolId::textSelection, true, false, Qt::IBeamCursor}, {ToolId::arrow, true, false, Qt::CrossCursor},
        {ToolId::pen, false, false, Qt::CrossCursor},          {ToolId::mosaicMask, false, false, Qt::CrossCursor},
        {ToolId::picker, false, false, Qt::CrossCursor},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(canvasCursor(c.tool, c.canPan, c.panning), c.cursor) << toolDescriptor(c.tool).logName.toStdString();
    }
    EXPECT_EQ(canvasCursor(ToolId::stitch, true, false, std::nullopt, Qt::SizeAllCursor), Qt::SizeAllCursor);
    EXPECT_EQ(canvasCursor(ToolId::arrow, true, false, Qt::PointingHandCursor), Qt::PointingHandCursor);
}

TEST(SnappedShape, ReshapesFromTheSnappedShapeWithinItsBounds)
{
    const QPointF centre(100, 100);
    // Lines: the end follows the pointer, levelled or set upright within 5 degrees beyond 12 px.
    const PenLine line{{0, 0}, {50, 0}};
    struct LineCase {
        QPointF pointer;
        QPointF end;
    };
    for (const LineCase& c : {LineCase{{60, 4}, {60, 0}}, LineCase{{-60, 5}, {-60, 0}}, LineCase{{4, 60}, {0, 60}},
                              LineCase{{60, 10}, {60, 10}}, LineCase{{10, 0.5}, {10, 0.5}}}) {
        EXPECT_EQ(std::get<PenLine>(adjustSnappedShape(line, {50, 0}, c.pointer)).end, c.end);
    }
    // Circles scale by the distances' ratio (anchor distance at least 12), 0.25...4, radius >= 6.
    const PenCircle circle{centre, 40};
    EXPECT_DOUBLE_EQ(std::get<PenCircle>(adjustSnappedShape(circle, {140, 100}, {160, 100})).radius, 60);
    EXPECT_DOUBLE_EQ(std::get<PenCircle>(adjustSnappedShape(circle, {140, 100}, {500, 100})).radius, 160);
    EXPECT_DOUBLE_EQ(std::get<PenCircle>(adjustSnappedShape(PenCircle{centre, 10}, {140, 100}, {100, 100})).radius, 6);
    EXPECT_DOUBLE_EQ(std::get<PenCircle>(adjustSnappedShape(circle, {101, 100}, {124, 100})).radius, 80)
        << "anchor counts as 12";
    // Rectangles keep their centre; a square stays square; no side under 12.
    const auto square =
        std::get<PenRectangle>(adjustSnappedShape(PenRectangle{QRectF(80, 80, 40, 40), true}, {140, 100}, {105, 100}));
    EXPECT_EQ(square.rect, QRectF(94, 94, 12, 12));
    const auto rect =
        std::get<PenRectangle>(adjustSnappedShape(PenRectangle{QRectF(60, 80, 80, 40), false}, {120, 100}, {140, 100}));
    EXPECT_EQ(rect.rect, QRectF(20, 60, 160, 80));
    // Ellipses turn with the pointer and snap to the axes within 8 degrees.
    const PenEllipse ellipse{centre, 60, 30, 0};
    const auto turned = std::get<PenEllipse>(
        adjustSnappedShape(ellipse, {160, 100}, centre + QPointF(60 * std::cos(0.5), 60 * std::sin(0.5))));
    EXPECT_NEAR(turned.angle, 0.5, 1e-9);
    EXPECT_NEAR(turned.radiusX, 60, 1e-9);
    const auto nearAxis = std::get<PenEllipse>(
        adjustSnappedShape(ellipse, {160, 100}, centre + QPointF(60 * std::cos(0.12), 60 * std::sin(0.12))));
    EXPECT_DOUBLE_EQ(nearAxis.angle, 0);
    // Triangles turn and scale about their centroid, with no minimum.
    const PenTriangle triangle{{100, 70}, {126, 115}, {74, 115}};
    const auto tri = std::get<PenTriangle>(adjustSnappedShape(triangle, {100, 70}, {100, 400}));
    const QPointF centroid = (tri.a + tri.b + tri.c) / 3;
    EXPECT_NEAR(centroid.x(), 100, 1e-9);
    EXPECT_NEAR(centroid.y(), 100, 1e-9);
    EXPECT_NEAR(tri.a.y(), 100 + 4 * 30, 1e-9) << "turned half round and four times as far (the limit)";
    EXPECT_EQ(penShapeName(PenRectangle{QRectF(0, 0, 10, 10), true}), "正方形");
    EXPECT_EQ(penShapeName(PenRectangle{QRectF(0, 0, 10, 20), false}), "矩形");
}
