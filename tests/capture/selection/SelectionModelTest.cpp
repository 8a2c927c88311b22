/*
 * Drives a SelectionModel with pointer, key and modifier events and checks the rectangle it holds,
 * the signals it sends, its hints and the scene it wants drawn. An Overlay sets up one model in
 * one mode, hands it a fake detector with known snap lines and a fixed label measure, and gathers
 * the model's signals in its Results. Tests set the detector's lines or box before the first event
 * that needs them, because the model gets a copy. Some tests write the model's start and end
 * directly to reach states a drag would refuse, and the layout functions are also checked alone
 * with plain numbers.
 */
#include "capture/selection/SelectionLayout.h"
#include "capture/selection/SelectionModel.h"
#include "platform/FakeAccessibleElements.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <cmath>

using namespace vq;
using namespace vq::capture;
using H = SelectionHandle;

namespace {

// Snaps to the lines it is given (within the threshold) and finds one fixed box.
struct FakeDetector : SelectionDetector {
    // Lines in view points: xs attract x coordinates and vertical edges, ys attract y coordinates
    // and horizontal edges.
    QList<double> xs, ys;
    std::optional<QRectF> box;
    // Points at the flag of the Overlay that made the detector, so the release can still be seen
    // after the detector itself is gone.
    bool* released = nullptr;

    // The threshold is inclusive, and of two lines equally far away the one listed first stays,
    // since only a strictly nearer line replaces it. Without a line in reach the result is empty,
    // which callers take as no snap.
    static std::optional<double> nearest(const QList<double>& lines, double v, double threshold)
    {
        std::optional<double> best;
        for (double line : lines) {
            if (std::abs(line - v) <= threshold && (!best || std::abs(line - v) < std::abs(*best - v))) {
                best = line;
            }
        }
        return best;
    }
    std::optional<QRectF> detect(QPointF p, std::optional<QRectF>) const override
    {
        return box && box->contains(p) ? box : std::nullopt;
    }
    // A guide is set just for an axis that snapped; the other axis keeps the pointer's own
    // coordinate. The two axes are independent, so one point can snap to a vertical and a
    // horizontal line at once.
    inspection::PointSnap snapPoint(const QList<QRectF>&, std::optional<QRectF>, QPointF p, double t) const override
    {
        inspection::PointSnap s{p.x(), p.y(), nearest(xs, p.x(), t), nearest(ys, p.y(), t)};
        s.x = s.guideX.value_or(p.x());
        s.y = s.guideY.value_or(p.y());
        return s;
    }
    std::optional<double> snapVerticalEdge(const QList<QRectF>&, std::optional<QRectF>, double x, double, double,
                                           double t) const override
    {
        return nearest(xs, x, t);
    }
    std::optional<double> snapHorizontalEdge(const QList<QRectF>&, std::optional<QRectF>, double y, double, double,
                                             double t) const override
    {
        return nearest(ys, y, t);
    }
    // Compares the left and top edges alone, so a line near the right or bottom edge attracts
    // nothing here. The rectangle is moved, not resized, and the bounds are ignored: keeping it
    // inside the view is left to the model.
    inspection::RectSnap snapMovingRect(const QList<QRectF>&, QRectF rect, QRectF, double t) const override
    {
        inspection::RectSnap s{rect, nearest(xs, rect.left(), t), nearest(ys, rect.top(), t)};
        if (s.guideX) {
            s.rect.moveLeft(*s.guideX);
        }
        if (s.guideY) {
            s.rect.moveTop(*s.guideY);
        }
        return s;
    }
    void releasePixels() override
    {
        if (released) {
            *released = true;
        }
    }
};

// What the model reported. A cancel also counts in selects but leaves selected empty, so tests
// read both to tell a cancel from a chosen region.
struct Results {
    int selects = 0;
    std::optional<QRectF> selected;
    QList<std::pair<quint32, bool>> windows;
    QList<bool> toggles;
    QList<std::array<double, 4>> measurements;
    int ticks = 0;
    int changes = 0;
};

// Leaves the window member unset, so a window made here has no known owning process; a test that
// needs one fills it in afterwards.
TargetWindow window(quint32 id, QRectF frame, QString app = QStringLiteral("Editor"))
{
    TargetWindow w;
    w.windowID = id;
    w.appName = std::move(app);
    w.frame = frame;
    return w;
}

enum class Mode { region, longShot, recording, measurement };

// One model with its surroundings. Modifiers are passed as {Ctrl, Alt, Shift}, so {false, true}
// means Alt alone.
struct Overlay {
    explicit Overlay(Mode mode = Mode::region, QList<TargetWindow> windows = {}, bool allowWindows = true,
                     QSizeF size = {1440, 900}, double scale = 1.0)
        : model(QImage(), mode == Mode::longShot, std::move(windows), allowWindows, size, scale)
    {
        // Runs when the model asks for a detector, not here, so a test can still set withDetector
        // and the lines after construction. The model receives a copy: later changes to detector
        // do not reach one already built. A null result stands for no detector, and coordinates
        // then stay as given.
        model.setDetectorFactory([this](const QImage&, QSizeF) -> std::unique_ptr<SelectionDetector> {
            if (!withDetector) {
                return nullptr;
            }
            auto d = std::make_unique<FakeDetector>(detector);
            d->released = &released;
            return d;
        });
        model.setSnapTick([this] { ++r.ticks; });
        // Seven points per character makes label widths predictable without a font: the 12
        // characters of "201 × 101 px" measure 84.
        model.setLabelMeasure([](const QString& text, double) { return 7.0 * text.size(); });
        model.setTextCopier([this](const QString& text) {
            copied = text;
            return true;
        });
        QObject::connect(&model, &SelectionModel::selected, [this](std::optional<QRectF> rect) {
            ++r.selects;
            r.selected = rect;
        });
        QObject::connect(&model, &SelectionModel::windowSelected, [this](const TargetWindow& w, bool shadow) {
            r.windows.append({w.windowID, shadow});
        });
        QObject::connect(&model, &SelectionModel::windowModeToggled, [this](bool on) { r.toggles.append(on); });
        QObject::connect(&model, &SelectionModel::measurementFinished, [this](double w, double h, double d, double s) {
            r.measurements.append({w, h, d, s});
        });
        QObject::connect(&model, &SelectionModel::appearanceChanged, [this] { ++r.changes; });
        // The modes are set after the signals are connected, so a change reported by this setup
        // would be counted as well. Tests that care about redraws therefore compare with a count
        // taken just before the step.
        model.setRecordingMode(mode == Mode::recording);
        model.setMeasurementMode(mode == Mode::measurement);
    }
    // Sends a press, a drag to the halfway point, a drag to the end and a release, all with the
    // same modifiers and a click count of 1.
    void drag(QPointF from, QPointF to, OverlayModifiers m = {})
    {
        model.mouseDown(from, m, 1);
        model.mouseDragged((from + to) / 2, m);
        model.mouseDragged(to, m);
        model.mouseUp(to, m);
    }
    void select(QRectF rect) { drag(rect.topLeft(), rect.bottomRight()); }

    FakeDetector detector;
    bool withDetector = true;
    bool released = false;
    QString copied;
    Results r;
    // Declared last so that it is destroyed first: its callbacks and its detector refer to the
    // members above, which must outlive it.
    SelectionModel model;
};

} // namespace

// Corners win over edge bands, and bands over the inside: (106, 106) lies inside the rectangle but
// within 11 of a corner on both axes. (94, 120) is 6 left of the edge and 20 below the top, too
// far for the corner, so it is the left band. A band ends with its edge: (310, 250) is 10 right of
// the edge but 50 below the bottom, hence outside.
TEST(SelectionHandleAt, ClassifiesGripsBandsInsideAndOutside)
{
    const QRectF rect(100, 100, 200, 100);
    const struct {
        QPointF p;
        double radius;
        H expected;
    } cases[] = {
        {{105, 98}, 11, H::topLeft},   {{300, 150}, 11, H::right},   {{200, 193}, 11, H::bottom},
        {{200, 150}, 11, H::inside},   {{50, 50}, 11, H::outside},   {{94, 120}, 11, H::left},
        {{94, 96}, 11, H::topLeft},    {{91, 94}, 12, H::topLeft},   {{91, 150}, 12, H::left},
        {{300, 100}, 11, H::topRight}, {{106, 106}, 11, H::topLeft}, {{310, 250}, 11, H::outside},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(selectionHandleAt(c.p, rect, c.radius), c.expected) << c.p.x() << "," << c.p.y();
    }
}

// start and end may lie in any order and outside the 1440 x 900 view. From x = 50 to 1500 a region
// is cut to 1440 - 50 = 1390 wide, while a measurement keeps the full 1450, as clipping would
// falsify the measured length.
TEST(SelectionModelState, SelectionIsNormalisedAndClippedExceptWhenMeasuring)
{
    Overlay region;
    region.model.start = QPointF(50, 40);
    region.model.end = QPointF(10, 90);
    EXPECT_EQ(region.model.selectionRect(), QRectF(10, 40, 40, 50));
    region.model.end = QPointF(1500, 1000);
    EXPECT_EQ(region.model.selectionRect(), QRectF(50, 40, 1390, 860));

    Overlay ruler(Mode::measurement);
    ruler.model.start = QPointF(50, 40);
    ruler.model.end = QPointF(1500, 1000);
    EXPECT_EQ(ruler.model.selectionRect(), QRectF(50, 40, 1450, 960));
}

// Both sides must reach 4 points for a region; 3 x 100 is refused in spite of its long side. Every
// release reports exactly once, with an empty rectangle as the cancel.
TEST(SelectionRegion, ReleasesReportTheRegionOrCancel)
{
    const struct {
        QPointF from, to;
        std::optional<QRectF> expected;
    } cases[] = {
        {{100, 100}, {100, 100}, std::nullopt}, // a click
        {{100, 100}, {103, 200}, std::nullopt}, // 3 x 100
        {{100, 100}, {104, 104}, QRectF(100, 100, 4, 4)}, // the smallest region
        {{300, 250}, {100, 150}, QRectF(100, 150, 200, 100)}, // dragged up-left
    };
    for (const auto& c : cases) {
        Overlay o;
        o.drag(c.from, c.to);
        EXPECT_EQ(o.r.selects, 1);
        EXPECT_EQ(o.r.selected, c.expected);
    }
    // A right click in the middle of a drag cancels at once, without waiting for the release.
    // Escape afterwards reports another cancel, so the model itself does not merge repeated
    // cancels.
    Overlay o;
    o.model.mouseDown({10, 10}, {}, 1);
    o.model.rightMouseDown();
    EXPECT_EQ(o.r.selects, 1);
    EXPECT_EQ(o.r.selected, std::nullopt);
    o.model.keyDown(OverlayKey::escape, false, {}, std::nullopt);
    EXPECT_EQ(o.r.selects, 2);
}

// Space means two things: during a drag it holds the selection for moving, otherwise it toggles
// window mode, so toggles must stay empty here.
TEST(SelectionRegion, SpaceDuringADragMovesTheSelectionWithinTheView)
{
    Overlay o;
    o.model.mouseDown({100, 100}, {}, 1);
    o.model.mouseDragged({300, 200}, {});
    // The pointer at the key press is the origin of the move: going on to (350, 260) shifts the
    // selection by (50, 60), from (100, 100) to (150, 160).
    o.model.keyDown(OverlayKey::space, false, {}, QPointF(300, 200));
    o.model.mouseDragged({350, 260}, {});
    EXPECT_EQ(o.model.selectionRect(), QRectF(150, 160, 200, 100));
    // The furthest left edge is 1440 - 200 = 1240.
    o.model.mouseDragged({2000, -500}, {}); // stops at the right and top edges, keeps its size
    EXPECT_EQ(o.model.selectionRect(), QRectF(1240, 0, 200, 100));
    EXPECT_TRUE(o.r.toggles.isEmpty());
    o.model.keyUp(OverlayKey::space);
    o.model.mouseDragged({1400, 300}, {}); // the end corner follows the pointer again
    EXPECT_EQ(o.model.selectionRect(), QRectF(1240, 0, 160, 300));
}

// In recording a release keeps the selection for editing, and where the next press lands decides
// whether it moves or resizes. The steps build on each other, so each expected rectangle is the
// starting point of the next. Without a detector no snapping disturbs the numbers.
TEST(SelectionRecording, DragsDrawMoveAndResize)
{
    Overlay o(Mode::recording);
    o.withDetector = false;
    o.select({100, 100, 200, 100});
    EXPECT_EQ(o.model.selectionRect(), QRectF(100, 100, 200, 100));
    EXPECT_EQ(o.r.selects, 0); // stays for editing
    ASSERT_TRUE(o.model.scene().pill);

    o.drag({150, 150}, {170, 140}); // inside: moves
    EXPECT_EQ(o.model.selectionRect(), QRectF(120, 90, 200, 100));
    // The corner stands at (320, 190). The edges move by the drag's distance, here 20 on each
    // axis, and do not jump to the pointer.
    o.drag({322, 192}, {342, 212}); // within 11 of the bottom-right corner: resizes it
    EXPECT_EQ(o.model.selectionRect(), QRectF(120, 90, 220, 120));
    o.drag({114, 110}, {104, 110}); // 6 left of the left edge, 20 below the top: the left band
    EXPECT_EQ(o.model.selectionRect(), QRectF(110, 90, 230, 120));
    // The second press confirms by itself; no release is needed.
    o.model.mouseDown({200, 150}, {}, 2); // a double click inside confirms
    EXPECT_EQ(o.r.selects, 1);
    EXPECT_EQ(o.r.selected, QRectF(110, 90, 230, 120));

    // The drag asks for a left edge at 110 + 390 = 500, beyond the right edge at 340. The right
    // edge stays put and the left one stops at 340 - 16 = 324.
    o.drag({110, 150}, {500, 150}); // the left edge past the right one stops 16 short
    EXPECT_EQ(o.model.selectionRect(), QRectF(324, 90, 16, 120));
}

TEST(SelectionRecording, ShortDragsAndTinyResultsAreDiscarded)
{
    Overlay o(Mode::recording);
    o.withDetector = false;
    o.model.mouseDown({100, 100}, {}, 1);
    o.model.mouseDragged({140, 140}, {});
    o.model.mouseUp({102, 102}, {}); // under 4 points from its origin: the end stays at (140, 140)
    EXPECT_EQ(o.model.selectionRect(), QRectF(100, 100, 40, 40));

    // One short side is enough to be discarded: 30 high does not make up for 7 wide. The confirm
    // pill goes with the selection.
    o.select({500, 500, 7, 30}); // under 8 x 8: cleared
    EXPECT_EQ(o.model.selectionRect(), std::nullopt);
    EXPECT_FALSE(o.model.scene().pill);
}

TEST(SelectionRecording, ConfirmPillAndKeys)
{
    Overlay o(Mode::recording);
    o.withDetector = false;
    o.select({100, 100, 200, 100});
    // An empty rectangle would make the centre meaningless for the presses below, so the test
    // stops here if the pill is missing.
    const QRectF pill = o.model.confirmRect();
    ASSERT_FALSE(pill.isEmpty());

    // The pill acts on the release, and only if that is still over it. Its fill drops to 0.76
    // while pressed and must return to 0.94 even when the press is abandoned.
    o.model.mouseDown(pill.center(), {}, 1); // pressed, slid off, released: nothing
    EXPECT_DOUBLE_EQ(o.model.scene().pill->fillAlpha, 0.76);
    o.model.mouseDragged({700, 700}, {});
    o.model.mouseUp({700, 700}, {});
    EXPECT_EQ(o.r.selects, 0);
    EXPECT_DOUBLE_EQ(o.model.scene().pill->fillAlpha, 0.94);

    o.model.mouseDown(pill.center(), {}, 1);
    o.model.mouseUp(pill.center(), {});
    EXPECT_EQ(o.r.selects, 1);
    EXPECT_EQ(o.r.selected, QRectF(100, 100, 200, 100));

    o.model.keyDown(OverlayKey::keypadEnter, false, {}, std::nullopt);
    EXPECT_EQ(o.r.selects, 2);

    // Written directly, because a drag would have cleared so small a selection on release; this
    // way the key's own size check is what gets tested.
    o.model.start = QPointF(10, 10); // 3 x 50: Return does nothing
    o.model.end = QPointF(13, 60);
    o.model.keyDown(OverlayKey::returnKey, false, {}, std::nullopt);
    EXPECT_EQ(o.r.selects, 2);
}

// An arrow moves the selection by 1 point, with Shift by 10, and its size never changes. The move
// stops at the view's edge: x = 3 with Shift and left gives 0, not -7, and a right edge already at
// 1440 stays there.
TEST(SelectionRecording, ArrowsNudgeWithinTheView)
{
    const struct {
        QRectF from;
        OverlayKey key;
        bool shift;
        QRectF expected;
    } cases[] = {
        {{3, 50, 100, 50}, OverlayKey::left, true, {0, 50, 100, 50}},
        {{3, 50, 100, 50}, OverlayKey::right, false, {4, 50, 100, 50}},
        {{3, 50, 100, 50}, OverlayKey::down, true, {3, 60, 100, 50}},
        {{3, 5, 100, 50}, OverlayKey::up, true, {3, 0, 100, 50}},
        {{1340, 50, 100, 50}, OverlayKey::right, true, {1340, 50, 100, 50}},
    };
    for (const auto& c : cases) {
        Overlay o(Mode::recording);
        o.model.start = c.from.topLeft();
        o.model.end = c.from.bottomRight();
        // Taken after start and end are written, so just the key's own effect is counted.
        const int before = o.r.changes;
        o.model.keyDown(c.key, false, {false, false, c.shift}, std::nullopt);
        EXPECT_EQ(o.model.selectionRect(), c.expected);
        EXPECT_EQ(o.r.changes, before + (c.expected == c.from ? 0 : 1)); // no change, no redraw
    }
    Overlay region; // arrows do nothing outside recording
    region.model.start = QPointF(10, 10);
    region.model.end = QPointF(100, 100);
    region.model.keyDown(OverlayKey::left, false, {}, std::nullopt);
    EXPECT_EQ(region.model.selectionRect(), QRectF(10, 10, 90, 90));
}

TEST(SelectionSnapping, ResizedEdgesSnapUnlessBypassedOrTooSmall)
{
    Overlay o(Mode::recording);
    // Set before the first snap, since the model's detector is a copy of this one.
    o.detector.xs = {404, 130};
    o.detector.ys = {297};
    const QRectF origin(100, 100, 200, 100);
    // The right edge dragged to 399 snaps onto 404; the bottom onto 297.
    EXPECT_EQ(o.model.snapResizedRect(H::bottomRight, false, origin, {300, 200}, {399, 293}),
              QRectF(100, 100, 304, 197));
    // The snapped line is kept as the guide. Both axes snapped in the same step, 5 points to 404
    // and 4 points to 297, yet that gives a single tick.
    EXPECT_EQ(o.model.magneticSnapX, 404.0);
    EXPECT_EQ(o.r.ticks, 1);
    // Bypassed (Ctrl held): no snap, no tick.
    EXPECT_EQ(o.model.snapResizedRect(H::bottomRight, true, origin, {300, 200}, {399, 293}),
              QRectF(100, 100, 299, 193));
    EXPECT_EQ(o.model.magneticSnapX, std::nullopt);
    EXPECT_EQ(o.r.ticks, 1);
    // A left edge stopped 16 short of the right edge would snap to 130 but break the minimum.
    EXPECT_EQ(o.model.snapResizedRect(H::left, false, QRectF(100, 100, 40, 40), {100, 120}, {135, 120}),
              QRectF(124, 100, 16, 40));
    EXPECT_EQ(o.model.magneticSnapX, std::nullopt);
}

// A tick marks the arrival at a line, not each event on it: 197 and 198 both land on 200 and tick
// once. Holding Ctrl drops the guide, so returning to the same line counts as a new arrival.
TEST(SelectionSnapping, TicksOncePerNewLineAndNeverInWindowMode)
{
    Overlay o(Mode::measurement);
    o.detector.xs = {200};
    o.model.mouseMoved({197, 50}, {});
    o.model.mouseMoved({198, 60}, {});
    EXPECT_EQ(o.r.ticks, 1);
    EXPECT_EQ(o.model.rulerPointer, QPointF(200, 60));
    o.model.mouseMoved({198, 70}, {true}); // Ctrl held: no snapping
    EXPECT_EQ(o.model.rulerPointer, QPointF(198, 70));
    o.model.mouseMoved({199, 80}, {}); // released: snaps again, a new tick
    EXPECT_EQ(o.r.ticks, 2);

    // Space without a drag enters window mode, where the pointer picks windows and the line at 200
    // must no longer attract it.
    o.model.keyDown(OverlayKey::space, false, {}, QPointF(199, 80));
    o.model.mouseMoved({198, 90}, {});
    EXPECT_EQ(o.model.magneticSnapX, std::nullopt);
}

// The left edge follows the pointer's distance from the press: 153 - 200 = -47 takes it from 100
// to 53, in reach of the line at 50. A far drag stops at the view's corner with the size kept, and
// the release removes the guide.
TEST(SelectionSnapping, MovedRecordingSelectionStaysInsideAndSnaps)
{
    Overlay o(Mode::recording);
    o.detector.xs = {50};
    o.model.start = QPointF(100, 100);
    o.model.end = QPointF(300, 200);
    o.model.mouseDown({200, 150}, {}, 1);
    o.model.mouseDragged({153, 150}, {}); // left edge at 53: onto 50
    EXPECT_EQ(o.model.selectionRect(), QRectF(50, 100, 200, 100));
    o.model.mouseDragged({-500, -500}, {});
    EXPECT_EQ(o.model.selectionRect(), QRectF(0, 0, 200, 100));
    o.model.mouseUp({-500, -500}, {});
    EXPECT_EQ(o.model.magneticSnapX, std::nullopt);
}

TEST(SelectionWindowMode, SpaceTogglesOnceAndPicksWindows)
{
    // Both frames hold (200, 200), where window 7 is expected; (1000, 800) lies in window 8 alone.
    Overlay o(Mode::region, {window(7, {100, 100, 400, 300}), window(8, {0, 0, 1440, 900})});
    o.model.keyDown(OverlayKey::space, false, {}, QPointF(200, 200));
    o.model.keyDown(OverlayKey::space, true, {}, QPointF(200, 200)); // auto-repeat
    EXPECT_EQ(o.r.toggles, QList<bool>{true});
    EXPECT_TRUE(o.model.windowCaptureMode());
    EXPECT_EQ(o.model.hoveredWindow->windowID, 7u);
    EXPECT_EQ(o.model.cursorForPointer().kind, OverlayCursor::Kind::camera);
    EXPECT_EQ(o.model.scene().kind, OverlayCase::anchored);

    const int before = o.r.changes;
    // The pointer position is stored even though nothing is redrawn, so later steps work from the
    // current point.
    o.model.mouseMoved({210, 220}, {}); // same window: no redraw
    EXPECT_EQ(o.r.changes, before);
    EXPECT_EQ(o.model.rulerPointer, QPointF(210, 220));

    o.model.mouseDown({210, 220}, {}, 1);
    // The modifiers of the release decide about the shadow: the press had none, and the window is
    // still reported without one. The release that follows has no press of its own and picks a
    // window all the same.
    o.model.mouseUp({210, 220}, {false, true}); // Alt held: without shadow
    o.model.mouseUp({1000, 800}, {});
    ASSERT_EQ(o.r.windows.size(), 2);
    EXPECT_EQ(o.r.windows[0], std::make_pair(7u, false));
    EXPECT_EQ(o.r.windows[1], std::make_pair(8u, true));

    Overlay empty(Mode::region, {window(7, {100, 100, 400, 300})});
    empty.model.keyDown(OverlayKey::space, false, {}, QPointF(1000, 800));
    empty.model.mouseUp({1000, 800}, {}); // empty desktop: nothing
    EXPECT_TRUE(empty.r.windows.isEmpty());

    // With windows not allowed, both the key and the direct call are refused without a signal, and
    // the hint stays as it was.
    Overlay refused(Mode::region, {}, false);
    const QString hint = refused.model.hintText();
    refused.model.keyDown(OverlayKey::space, false, {}, QPointF(1, 1));
    refused.model.setWindowCaptureMode(true, QPointF(1, 1));
    EXPECT_FALSE(refused.model.windowCaptureMode());
    EXPECT_TRUE(refused.r.toggles.isEmpty());
    EXPECT_EQ(refused.model.hintText(), hint);
}

// In these modes Alt narrows the anchor from the window to the box found under the pointer, and
// letting go of it widens the anchor again without any pointer movement.
TEST(SelectionWindowMode, OptionAnchorsTheBoxInRecordingAndMeasurement)
{
    Overlay o(Mode::recording, {window(7, {100, 100, 400, 300})});
    o.detector.box = QRectF(150, 150, 100, 80);
    o.model.keyDown(OverlayKey::space, false, {}, QPointF(200, 200));
    EXPECT_EQ(o.model.anchorRect(), QRectF(100, 100, 400, 300));
    o.model.flagsChanged({false, true}, QPointF(200, 200));
    EXPECT_EQ(o.model.anchorRect(), QRectF(150, 150, 100, 80));
    EXPECT_TRUE(o.model.scene().label->text.startsWith(QStringLiteral("框体 · ")));
    // A click with Alt held over a box still arrives as a window choice.
    o.model.mouseUp({200, 200}, {false, true});
    ASSERT_EQ(o.r.windows.size(), 1);
    o.model.flagsChanged({}, QPointF(200, 200));
    EXPECT_EQ(o.model.anchorRect(), QRectF(100, 100, 400, 300));

    // A box as large as the window is the window: labelled with the application.
    Overlay same(Mode::recording, {window(7, {100, 100, 400, 300})});
    // The box is 2 points inside the window on each side. That counts as the same area, so the
    // hovered box takes the window's exact frame.
    same.detector.box = QRectF(102, 102, 396, 296);
    same.model.keyDown(OverlayKey::space, false, {false, true}, QPointF(200, 200));
    EXPECT_EQ(same.model.hoveredBoxRect, QRectF(100, 100, 400, 300));
    EXPECT_TRUE(same.model.scene().label->text.startsWith(QStringLiteral("Editor · ")));
}

// When the pixels find no box inside the window, its application's elements are asked; a
// window without a known process, or an application without one there, anchors the window.
TEST(SelectionWindowMode, OptionAsksTheWindowsApplicationForItsBoxes)
{
    auto elements = std::make_shared<platform::FakeAccessibleElements>();
    // Just process 31 has elements. In the loop, 0 stands for an unknown process and 32 for one
    // that has nothing to offer, and both must end with the window's frame.
    elements->setTree(31,
                      {
                          {QStringLiteral("/frame"), QRect(100, 100, 400, 300), platform::AccessibleRole::window, {}},
                          {QStringLiteral("/panel"), QRect(100, 100, 200, 300), platform::AccessibleRole::other,
                           QStringLiteral("/frame")},
                      });
    for (const qint64 pid : {qint64(31), qint64(0), qint64(32)}) {
        TargetWindow owned = window(7, {100, 100, 400, 300});
        owned.window = platform::CaptureWindow{};
        owned.window->owner = platform::CaptureWindowOwner{pid, QStringLiteral("Editor")};
        Overlay o(Mode::measurement, {owned});
        auto search = std::make_unique<AccessibleBoxSearch>(elements, QPoint(0, 0), 1.0, false);
        // The model takes ownership, so this plain pointer is for watching the search only and is
        // valid as long as the model keeps it.
        const AccessibleBoxSearch* asking = search.get();
        o.model.setAccessibleBoxSearch(std::move(search));
        o.model.keyDown(OverlayKey::space, false, {}, QPointF(200, 200));
        o.model.flagsChanged({false, true}, QPointF(200, 200));
        // Counting starts after Alt is pressed, so the total holds just the redraws caused by the
        // answer.
        int changes = 0;
        QObject::connect(&o.model, &SelectionModel::appearanceChanged, [&] { ++changes; });
        // The window is anchored until its application answers, and its answer is drawn.
        EXPECT_EQ(o.model.anchorRect(), QRectF(100, 100, 400, 300)) << pid;
        // The answer arrives through the event loop, which has to be run here; the deadline ends
        // the wait if none comes.
        const QDeadlineTimer deadline(std::chrono::seconds(20));
        while (asking->asking() && !deadline.hasExpired()) {
            QCoreApplication::processEvents();
            QThread::msleep(1);
        }
        // One more pass delivers anything still queued when the search stopped asking, before the
        // anchor and the count are read.
        QCoreApplication::processEvents();
        EXPECT_EQ(o.model.anchorRect(), pid == 31 ? QRectF(100, 100, 200, 300) : QRectF(100, 100, 400, 300)) << pid;
        EXPECT_EQ(changes, pid == 31 ? 1 : 0) << pid;
    }
}

// Shift keeps the axis with the longer distance and sets the other end coordinate back to the
// start's: 30 across and 31 down becomes vertical, with x at 100 again.
TEST(SelectionMeasurement, DragsMeasureWithAxisLockAndCopy)
{
    const struct {
        QPointF to;
        bool shift;
        QPointF expectedEnd;
    } cases[] = {
        {{130, 131}, true, {100, 131}}, // vertical
        {{131, 131}, true, {131, 100}}, // ties go horizontal
        {{131, 140}, false, {131, 140}},
    };
    for (const auto& c : cases) {
        Overlay o(Mode::measurement);
        o.withDetector = false;
        o.drag({100, 100}, c.to, {false, false, c.shift});
        EXPECT_EQ(o.model.end, c.expectedEnd);
    }
    // Measurements are reported in pixels, as width, height, distance and scale: 10 points at
    // scale 2 give 20, 0, 20 and 2.
    Overlay o(Mode::measurement, {}, true, {1440, 900}, 2.0);
    o.withDetector = false;
    o.drag({100, 100}, {110, 100});
    ASSERT_EQ(o.r.measurements.size(), 1);
    EXPECT_EQ(o.r.measurements[0], (std::array<double, 4>{20, 0, 20, 2}));
    o.drag({300, 300}, {300, 300}); // a click clears and reports nothing
    EXPECT_EQ(o.model.start, std::nullopt);
    EXPECT_EQ(o.r.measurements.size(), 1);

    o.model.keyDown(OverlayKey::c, false, {true}, std::nullopt); // nothing measured: nothing
    EXPECT_TRUE(o.copied.isEmpty());
    // 10 x 5 points are 20 x 10 pixels, so the distance is the root of 400 + 100, about 22.36. The
    // copied text rounds it to 22.4 while the signal carries the full value.
    o.drag({100, 100}, {110, 105});
    o.model.keyDown(OverlayKey::c, false, {true}, std::nullopt);
    EXPECT_EQ(o.copied, QStringLiteral("宽度: 20 px\n高度: 10 px\n距离: 22.4 px"));
    EXPECT_NEAR(o.r.measurements.last()[2], std::sqrt(500.0), 1e-9);
    EXPECT_EQ(o.model.hintText(), QStringLiteral("已复制测量值 · 再拖动可重测 · Esc / 右键退出"));
}

// The hint depends on the mode, on whether windows may be picked, on window mode and on whether a
// window is under the pointer: (200, 200) is over the only window, (900, 800) over none. Outside
// window mode the pointer column is not used.
TEST(SelectionHints, EveryModeAndStateHasItsText)
{
    const auto win = window(7, {100, 100, 400, 300});
    const struct {
        Mode mode;
        bool allow;
        bool windowMode;
        QPointF pointer;
        const char* expected;
    } cases[] = {
        {Mode::region, true, false, {}, "拖动框选 · 按空格抓单窗口 · Esc 取消"},
        {Mode::region, false, false, {}, "拖动框选截图 · Esc / 右键取消"},
        {Mode::region, true, true, {200, 200}, "点击抓取此窗口 · 按住 ⌥ 去阴影 · 空格切回框选"},
        {Mode::region, true, true, {900, 800}, "移到窗口上即可抓取 · 空格切回自由框选 · Esc 取消"},
        {Mode::longShot, true, false, {}, "拖动框选要截取的区域 · 按空格选单窗口 · Esc 取消"},
        {Mode::longShot, false, false, {}, "拖动框选要截取的区域 · Esc 取消"},
        {Mode::longShot, true, true, {200, 200}, "点击滚动截取此窗口 · 按住 ⌥ 去阴影 · 空格切回框选"},
        {Mode::recording, true, false, {}, "框选录屏区域 · 按空格选单窗口 · Esc / 右键取消"},
        {Mode::recording, true, true, {200, 200}, "点击录制此窗口 · 按住 ⌥ 探测框体 · 空格切回自由框选"},
        {Mode::measurement,
         true,
         false,
         {},
         "拖动测量（靠近边缘自动磁吸 · ⌘ 取消）· 空格锚定窗口 · Shift 横/竖 · Esc 退出"},
        {Mode::measurement, true, true, {900, 800}, "移到窗口上自动锚定 · 按住 ⌥ 探测内部框体 · 空格切回自由测量"},
    };
    for (const auto& c : cases) {
        Overlay o(c.mode, {win}, c.allow);
        if (c.windowMode) {
            o.model.setWindowCaptureMode(true, c.pointer);
        }
        EXPECT_EQ(o.model.hintText(), QString::fromUtf8(c.expected));
    }
    Overlay rec(Mode::recording);
    rec.withDetector = false;
    // A finished recording selection replaces the drawing hint with the one for editing.
    rec.select({100, 100, 200, 100});
    EXPECT_EQ(rec.model.hintText(), QStringLiteral("拖动框内平移，拽边角调大小 · ⌘ 跳过吸附 · 回车确定"));
}

TEST(SelectionScene, CasesHolesGripsAndLabels)
{
    // start and end are written without an event, so updateLayers has to be called before the
    // scene is read.
    Overlay line; // a vertical line: nothing chosen, no label
    line.model.start = QPointF(100, 100);
    line.model.end = QPointF(100, 300);
    line.model.updateLayers();
    EXPECT_EQ(line.model.scene().kind, OverlayCase::nothing);
    EXPECT_FALSE(line.model.scene().label);

    Overlay region(Mode::region, {}, true, {1440, 900}, 2.0);
    region.model.start = QPointF(100, 0);
    // The label counts pixels: 100.5 points at scale 2 are 201, and 50.25 points are 100.5,
    // rounded up to 101.
    region.model.end = QPointF(200.5, 50.25);
    region.model.updateLayers();
    ASSERT_TRUE(region.model.scene().label);
    EXPECT_EQ(region.model.scene().label->text, QStringLiteral("201 × 101 px"));
    EXPECT_EQ(region.model.scene().label->rect, QRectF(100, 6, 112, 23)); // top edge: label kept on screen
    region.model.start = QPointF(1400, 400);
    region.model.end = QPointF(1440, 500);
    region.model.updateLayers();
    EXPECT_EQ(region.model.scene().label->rect.right(), 1436); // 4 inside the display

    Overlay rec(Mode::recording);
    rec.withDetector = false;
    rec.model.mouseDown({100, 100}, {}, 1);
    rec.model.mouseDragged({130, 160}, {});
    EXPECT_TRUE(rec.model.scene().grips.isEmpty()); // no grips while drawing
    EXPECT_FALSE(rec.model.scene().pill);
    rec.model.mouseUp({130, 160}, {});
    EXPECT_EQ(rec.model.scene().grips.size(), 6); // 30 x 60: corners and the side grips
    EXPECT_TRUE(rec.model.scene().pill);

    // A name of spaces alone counts as no name, so the label shows the size without a separator in
    // front.
    Overlay blank(Mode::region, {window(7, {100, 100, 400, 300}, QStringLiteral("  "))});
    blank.model.setWindowCaptureMode(true, QPointF(200, 200));
    EXPECT_EQ(blank.model.scene().label->text, QStringLiteral("400 × 300 px"));
    EXPECT_EQ(blank.model.scene().label->rect, QRectF(100, 69, 148, 23));
}

// Each placement tries its preferred spot and falls back when the label would leave the display or
// meet the hint.
TEST(SelectionLayout, LabelCascades)
{
    const QSizeF display(1440, 900);
    const QRectF hint(500, 34, 440, 34);
    // Recording group: below; at the bottom, above; above touching the hint, inside the corner.
    EXPECT_EQ(placeRecordingGroup({100, 100, 300, 200}, 112, 90, hint, display).label, QRectF(192, 310, 112, 23));
    // Below would start at 900 + 10, off the display, so the group goes above: 600 - 10 - 23 =
    // 567. The pill would end at the selection's right edge, with a gap of 6 between it and the
    // label.
    EXPECT_EQ(placeRecordingGroup({100, 600, 300, 300}, 112, 90, hint, display).label, QRectF(192, 567, 112, 23));
    // Above would span 27 to 50 and meet the hint, which starts at 34. Inside, both parts end 10
    // above the bottom, and the pill ends 10 before the right edge.
    const auto inside = placeRecordingGroup({500, 60, 400, 840}, 112, 90, hint, display);
    EXPECT_EQ(inside.label, QRectF(682, 867, 112, 23));
    EXPECT_EQ(inside.pill, QRectF(800, 867, 90, 23));
    // Anchored: above the window, else inside its top.
    EXPECT_EQ(anchoredLabelRect({100, 100, 300, 200}, 148, display), QRectF(100, 69, 148, 23));
    // 8 points above this window would be y = -31, so the label moves inside.
    EXPECT_EQ(anchoredLabelRect({0, 0, 300, 200}, 148, display), QRectF(6, 7, 148, 23));
    // Measurement label: inside a tall selection's bottom, above a short one, narrow views.
    EXPECT_EQ(measurementLabelRect({100, 780, 200, 100}, 50, display), QRectF(141, 845, 118, 25));
    EXPECT_EQ(measurementLabelRect({100, 840, 200, 40}, 50, display), QRectF(141, 787, 118, 25));
    // Centred on x = 20 the label would start left of the view; at 6 and 88 wide it keeps 6 points
    // free on either side of the 100.
    EXPECT_EQ(measurementLabelRect({10, 10, 20, 20}, 10, QSizeF(100, 900)), QRectF(6, 40, 88, 25));
}

TEST(SelectionModelState, ResetReleasesTheImageDetectorAndCallbacks)
{
    Overlay o(Mode::recording);
    // Without this call there might be no detector yet, and the released flag could not show that
    // reset lets go of its pixels.
    o.model.snapPointer({10, 10}, false); // builds the detector
    o.model.reset();
    EXPECT_TRUE(o.released);
    EXPECT_LE(o.model.image().width(), 1);
    // Both events would normally report a cancel; after the reset nothing may reach the old
    // receivers.
    o.model.rightMouseDown();
    o.model.keyDown(OverlayKey::escape, false, {}, std::nullopt);
    EXPECT_EQ(o.r.selects, 0);
}
