#include "AnnotationsTestSupport.h"

#include "annotations/NoteHandles.h"

#include <cmath>

using namespace vq;
using namespace vq::annotations;
using vq::test::makeNote;

class NoteHandles : public vq::test::AnnotationsTest {
protected:
    const NoteHandleSpace space{1000, 800, 1};
    const NoteAnnotation note = makeNote("Handle test", {200, 200}, 20);
    QRectF body() const { return note.bodyRect(QSizeF(1000, 800)); }
    // At size 20 and scale 1: radius 5.24, gap 4.2968, corner radius 7.
    static constexpr double radius = 5.24;
    static constexpr double gap = 0.82 * 5.24;
};

TEST_F(NoteHandles, EdgeDotPlacement)
{
    const QRectF b = body();
    ASSERT_GT(b.height(), 14);
    EXPECT_NEAR(noteEdgeDotRadius(note, space), radius, 1e-12);
    struct Case {
        const char* what;
        std::optional<QPointF> point;
        QPointF centre;
    };
    const QPointF beyondCorner(b.right() + 30, b.bottom() + 40);
    const QPointF arcCentre(b.right() - 7, b.bottom() - 7);
    const QPointF v = beyondCorner - arcCentre;
    const Case cases[] = {
        {"no pointer, no tip", std::nullopt, {b.right() - 1.5 * radius, b.bottom() + gap}},
        {"nearest the left edge", QPointF(b.left() + 10, b.center().y()), {b.left() - gap, b.center().y()}},
        {"left and top tie: left wins", QPointF(b.left() + 10, b.top() + 10), {b.left() - gap, b.top() + 10}},
        {"nearest the bottom", QPointF(b.center().x(), b.bottom() - 8), {b.center().x(), b.bottom() + gap}},
        {"beyond a rounded corner", beyondCorner, arcCentre + (7 + gap) * v / std::hypot(v.x(), v.y())},
        {"straight out to the right", QPointF(900, b.center().y()), {b.right() + gap, b.center().y()}},
    };
    for (const Case& c : cases) {
        const QRectF dot = noteEdgeDotRect(note, c.point, space);
        EXPECT_NEAR(dot.center().x(), c.centre.x(), 1e-9) << c.what;
        EXPECT_NEAR(dot.center().y(), c.centre.y(), 1e-9) << c.what;
        EXPECT_NEAR(dot.width(), 2 * radius, 1e-9) << c.what;
    }

    // Without a pointer the dot heads for the tip; a tip inside the bubble counts as none.
    NoteAnnotation aimed = note;
    aimed.tip = QPointF(b.center().x(), 700);
    EXPECT_NEAR(noteEdgeDotRect(aimed, std::nullopt, space).center().y(), b.bottom() + gap, 1e-9);
    aimed.tip = b.center();
    EXPECT_EQ(noteEdgeDotRect(aimed, std::nullopt, space), noteEdgeDotRect(note, std::nullopt, space));

    // At the image's right edge the dot and 1.5 points stay inside; zoom shrinks it in pixels.
    NoteAnnotation atEdge = note;
    atEdge.origin = QPointF(5000, 300);
    const QRectF pushed = noteEdgeDotRect(atEdge, QPointF(1100, 330), space);
    EXPECT_NEAR(pushed.center().x(), 1000 - radius - 1.5, 1e-9);
    const QRectF zoomed = noteEdgeDotRect(note, std::nullopt, {1000, 800, 2});
    EXPECT_NEAR(zoomed.width(), 2 * std::min(20 * 2 * 0.082 + 3.6, 7.4) / 2, 1e-9);
}

TEST_F(NoteHandles, TipHits)
{
    const QRectF b = body();
    NoteAnnotation aimed = note;
    aimed.tip = QPointF(b.center().x(), b.bottom() + 200); // the leader runs straight down
    const QPointF tip = *aimed.tip;
    struct Case {
        const char* what;
        QPointF point;
        bool hit;
    };
    const Case cases[] = {
        {"15 from the tip", tip + QPointF(15, 0), true},
        {"17 from the tip, off the leader", tip + QPointF(17, 0), false},
        {"17 from the tip, on the leader", tip - QPointF(0, 17), true},
        {"10 beside the leader at 70 %", QPointF(tip.x() + 10, b.bottom() + 140), true},
        {"12 beside the leader at 70 %", QPointF(tip.x() + 12, b.bottom() + 140), false},
        {"on the leader at 60 %", QPointF(tip.x(), b.bottom() + 120), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(noteHitTip(aimed, c.point, space), c.hit) << c.what;
    }
    EXPECT_FALSE(noteHitTip(note, b.center(), space)); // no tip
    aimed.tip = b.center() + QPointF(3, 3);
    EXPECT_FALSE(noteHitTip(aimed, *aimed.tip, space)); // a tip inside the bubble is no tip

    // Zoomed in 4 times (tip radius 4 pixels): only leaders of at least 16 pixels have a hit zone.
    const NoteHandleSpace zoomed{1000, 800, 4};
    aimed.tip = QPointF(b.center().x(), b.bottom() + 16);
    EXPECT_TRUE(noteHitTip(aimed, QPointF(b.center().x(), b.bottom() + 11.2), zoomed));
    aimed.tip = QPointF(b.center().x(), b.bottom() + 15);
    EXPECT_FALSE(noteHitTip(aimed, QPointF(b.center().x(), b.bottom() + 10.5), zoomed));
}

TEST_F(NoteHandles, EdgeDotHits)
{
    const QRectF b = body();
    // Outside the bubble: 15 window points for small dots, 2.5 radii (up to 18.5) for large ones.
    struct Case {
        double fontSize;
        double distance;
        bool hit;
    };
    const Case outside[] = {{6, 14.9, true}, {6, 15.1, false}, {60, 18.4, true}, {60, 18.6, false}};
    for (const Case& c : outside) {
        NoteAnnotation sized = note;
        sized.fontSize = c.fontSize;
        const QRectF dot = noteEdgeDotRect(sized, std::nullopt, space);
        const QPointF press = dot.center() + QPointF(0, c.distance);
        ASSERT_FALSE(containsHalfOpen(sized.bodyRect(QSizeF(1000, 800)), press));
        EXPECT_EQ(noteHitEdgeDot(sized, press, dot, space), c.hit) << c.fontSize << " at " << c.distance;
    }
    // Inside: within 9 in the band along the edges; never in the dead centre, however close.
    const QRectF leftDot(b.left() - gap - radius, b.center().y() - radius, 2 * radius, 2 * radius);
    EXPECT_TRUE(noteHitEdgeDot(note, QPointF(b.left() + 2, b.center().y()), leftDot, space));
    EXPECT_FALSE(noteHitEdgeDot(note, QPointF(b.left() + 5, b.center().y()), leftDot, space));
    const QRectF centredDot(b.center() - QPointF(radius, radius), QSizeF(2 * radius, 2 * radius));
    EXPECT_FALSE(noteHitEdgeDot(note, b.center(), centredDot, space));
    // Zoomed out the radii grow in pixels: 9 window points are 18 pixels at half size.
    EXPECT_TRUE(noteHitEdgeDot(note, QPointF(b.left() + 10, b.center().y()), leftDot, {1000, 800, 0.5}));
}
