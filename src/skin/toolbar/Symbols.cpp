/*
 * Draws the toolbar's own symbols with strokes, fills and cut-outs in a single colour, and
 * registers them by name together with the status symbols. Coordinates are those of the 18 x 18
 * box; slanted tools are laid out along a horizontal axis in a frame turned by 45 degrees, inside
 * a save and restore pair so that later parts are upright again. Where parts overlap, the back one
 * is painted first, a margin is cleared, and the front one is painted into the gap. Variants that
 * differ in one detail share a function with a flag, bound by a lambda at registration.
 */
#include "skin/toolbar/Symbols.h"

#include "skin/toolbar/IconStrokes.h"

#include <QPainter>
#include <QPainterPath>

namespace vq::skin {

namespace {

// Line widths of the symbols, matched to the toolbar's own drawn icons.
constexpr double kLine = 1.5;
constexpr double kFine = 1.3;

void xmark(QPainter& p, const QColor& c)
{
    strokePolyline(p, {{4.6, 4.6}, {13.4, 13.4}}, c, 1.7);
    strokePolyline(p, {{13.4, 4.6}, {4.6, 13.4}}, c, 1.7);
}

void rectangle(QPainter& p, const QColor& c)
{
    strokeRoundedRect(p, {2, 4, 14, 10}, 2.2, c, kLine);
}

// A frame split by one line: two panes stacked (vertical) or side by side.
void split(QPainter& p, const QColor& c, bool stacked)
{
    // The two frames are the same shape with its axes swapped, 12 x 15 or 15 x 12, both centred on
    // (9, 9); the dividing line at 9 therefore halves either of them.
    const QRectF frame = stacked ? QRectF(3, 1.5, 12, 15) : QRectF(1.5, 3, 15, 12);
    strokeRoundedRect(p, frame, 2.2, c, kLine);
    if (stacked) {
        strokePolyline(p, {{3, 9}, {15, 9}}, c, kFine);
    } else {
        strokePolyline(p, {{9, 3}, {9, 15}}, c, kFine);
    }
}

void docOnDoc(QPainter& p, const QColor& c)
{
    // The front sheet hides the back one where they overlap.
    strokeRoundedRect(p, {6, 1.5, 10, 12}, 2, c, kFine);
    // The cut belongs between the two outlines: earlier there is nothing to remove, and later it
    // would erase the front sheet's own outline.
    clearShape(p, roundedRectShape({2, 4.5, 10, 12}, 2), 1.2);
    strokeRoundedRect(p, {2, 4.5, 10, 12}, 2, c, kLine);
}

// Two filled sheets, the front one cut free of the back one.
void docOnDocFill(QPainter& p, const QColor& c)
{
    p.fillPath(roundedRectShape({6, 1.5, 10, 12}, 2), c);
    // Both sheets are filled with the same colour, so without this gap they would merge into one
    // silhouette.
    clearShape(p, roundedRectShape({2, 4.5, 10, 12}, 2), 1.2);
    p.fillPath(roundedRectShape({2, 4.5, 10, 12}, 2), c);
}

// An open tray with an arrow into it (down) or out of it (up).
void trayArrow(QPainter& p, const QColor& c, bool down)
{
    // The outline stays open between x 6 and 12 at the top, which is where the arrow's shaft
    // passes at x 9. The shaft is the same for both directions; only the head moves, to y 11.5 for
    // down and to 1.2 for up.
    strokePolyline(
        p, {{6, 7}, {4.2, 7}, {3, 8.2}, {3, 15}, {4.5, 16.5}, {13.5, 16.5}, {15, 15}, {15, 8.2}, {13.8, 7}, {12, 7}}, c,
        kLine);
    if (down) {
        strokePolyline(p, {{9, 1.2}, {9, 11.5}}, c, kLine);
        strokePolyline(p, {{5.9, 8.4}, {9, 11.5}, {12.1, 8.4}}, c, kLine);
    } else {
        strokePolyline(p, {{9, 11.5}, {9, 1.2}}, c, kLine);
        strokePolyline(p, {{5.9, 4.3}, {9, 1.2}, {12.1, 4.3}}, c, kLine);
    }
}

void ellipsisCircle(QPainter& p, const QColor& c)
{
    strokeEllipse(p, {9, 9}, 7.4, c, 1.4);
    for (double x : {5.6, 9.0, 12.4}) {
        fillEllipse(p, {x, 9}, 1.15, c);
    }
}

void uturnBackward(QPainter& p, const QColor& c)
{
    // The path starts at the arrow's tip, so the head drawn below must keep (2.8, 6.5) as its
    // middle point.
    QPainterPath path(QPointF(2.8, 6.5));
    path.lineTo(11.2, 6.5);
    path.cubicTo(16.2, 6.5, 16.2, 14.8, 11.2, 14.8);
    path.lineTo(6.8, 14.8);
    strokePath(p, path, c, kLine);
    strokePolyline(p, {{6.4, 2.9}, {2.8, 6.5}, {6.4, 10.1}}, c, kLine);
}

void eraser(QPainter& p, const QColor& c)
{
    p.save();
    p.translate(8.6, 8.2);
    p.rotate(-45);
    const QRectF body(-7.2, -3.4, 14.4, 6.8);
    // Intersecting with a plain rectangle keeps the body's rounded corners at the outer end and
    // gives the filled tip a straight inner edge, 5.4 along a body of 14.4.
    QPainterPath tip = roundedRectShape(body, 1.8).intersected(rectShape({-7.2, -3.4, 5.4, 6.8}));
    p.fillPath(tip, c);
    strokeRoundedRect(p, body, 1.8, c, kFine);
    p.restore();
    // Drawn after the restore, so that the line under the eraser is horizontal.
    strokePolyline(p, {{9.8, 16.3}, {16.4, 16.3}}, c, kFine);
}

void signature(QPainter& p, const QColor& c)
{
    QPainterPath path(QPointF(1.6, 12.4));
    path.cubicTo(3.6, 6.5, 5.2, 2.2, 6.6, 4.2);
    path.cubicTo(8, 6.2, 4.4, 13.4, 6.2, 13.2);
    path.cubicTo(7.8, 13, 8.6, 8.6, 10.2, 9.4);
    path.cubicTo(11.4, 10, 10.6, 12.4, 12, 12.2);
    path.cubicTo(13.2, 12, 14.2, 10.2, 16.4, 10.6);
    strokePath(p, path, c, 1.4);
    QColor base = c;
    // Scales the alpha the colour already has, so a half transparent colour keeps the proportion:
    // 0.5 becomes 0.3.
    base.setAlphaF(c.alphaF() * 0.6f);
    strokePolyline(p, {{1.6, 15.8}, {16.4, 15.8}}, base, 1.1);
}

void photoBadgePlus(QPainter& p, const QColor& c)
{
    strokeRoundedRect(p, {1.3, 2.6, 13, 10.6}, 2, c, kFine);
    strokePolyline(p, {{3.2, 11.4}, {6.6, 7.8}, {9, 10.2}, {10.4, 8.9}, {12.6, 11.2}}, c, 1.2);
    fillEllipse(p, {10.4, 5.8}, 1.2, c);
    // The badge sits in a cut-out of the photo.
    const QPointF badge(13.2, 13.2);
    // The cleared circle is 1 larger in radius than the disc painted next, which leaves a
    // transparent ring between photo and badge.
    clearShape(p, ellipseShape(badge, 5.2), 0);
    fillEllipse(p, badge, 4.2, c);
    QPainterPath plus;
    plus.moveTo(badge.x() - 2.2, badge.y());
    plus.lineTo(badge.x() + 2.2, badge.y());
    plus.moveTo(badge.x(), badge.y() - 2.2);
    plus.lineTo(badge.x(), badge.y() + 2.2);
    // The plus is cut out of the disc rather than painted, since a symbol has a single colour;
    // whatever lies behind the image shows through. It must come after the disc.
    clearShape(p, strokeShape(plus, 1.4), 0);
}

void pencilTipCropCircle(QPainter& p, const QColor& c)
{
    strokeEllipse(p, {9, 9}, 7.5, c, 1.4);
    QPainterPath tip(QPointF(6.2, 5));
    tip.lineTo(11.8, 5);
    tip.lineTo(9, 12.6);
    tip.closeSubpath();
    strokePath(p, tip, c, 1.25);
    // The lead's upper corners lie on the sides of the tip: at y 9.6 the left side is at 6.2 + 2.8
    // * 4.6 / 7.6, about 7.9. Moving the tip's points means recomputing them.
    QPainterPath lead(QPointF(7.9, 9.6));
    lead.lineTo(10.1, 9.6);
    lead.lineTo(9, 12.6);
    lead.closeSubpath();
    p.fillPath(lead, c);
    strokePolyline(p, {{9, 5}, {9, 8}}, c, 1);
}

void textBubble(QPainter& p, const QColor& c)
{
    QPainterPath bubble = roundedRectShape({1.5, 2, 15, 11}, 3.6);
    // The tail begins at y 12, one unit above the bubble's lower edge at 13, so the two shapes
    // overlap and unite into one outline. Stroked separately, they would show a line across the
    // tail's mouth.
    QPainterPath tail(QPointF(4.4, 12));
    tail.lineTo(3.6, 16.4);
    tail.lineTo(8.6, 12);
    tail.closeSubpath();
    strokePath(p, bubble.united(tail).simplified(), c, 1.4);
    strokePolyline(p, {{5, 6}, {13, 6}}, c, kFine);
    strokePolyline(p, {{5, 9.1}, {10.4, 9.1}}, c, kFine);
}

void eyedropperHalfFull(QPainter& p, const QColor& c)
{
    p.save();
    p.translate(9, 9);
    p.rotate(-45);
    // The measures are those of the outlined eyedropper among the status symbols, so the two stay
    // alike only if they are changed together. Here the bulb is filled.
    p.fillPath(roundedRectShape({3.2, -3.1, 5.2, 6.2}, 2.4), c);
    strokePolyline(p, {{2.4, -4}, {2.4, 4}}, c, kLine);
    const QRectF tube(-5.6, -2, 8, 4);
    strokeRoundedRect(p, tube, 1, c, 1.2);
    // Covers 4 of the tube's 8 units, from the tip's end up to the middle.
    p.fillPath(roundedRectShape({-5.6, -2, 4, 4}, 1), c);
    strokePolyline(p, {{-5.6, 0}, {-8.2, 0}}, c, 1.3);
    p.restore();
}

void textViewfinder(QPainter& p, const QColor& c)
{
    strokeCornerBrackets(p, c, kLine);
    strokePolyline(p, {{5.6, 6.5}, {12.4, 6.5}}, c, kFine);
    strokePolyline(p, {{5.6, 9}, {12.4, 9}}, c, kFine);
    strokePolyline(p, {{5.6, 11.5}, {9.8, 11.5}}, c, kFine);
}

void pencilAndScribble(QPainter& p, const QColor& c)
{
    p.save();
    p.translate(11, 7);
    p.rotate(-45);
    strokeRoundedRect(p, {-4.4, -1.9, 10.4, 3.8}, 0.9, c, 1.25);
    // Left open towards the barrel, whose end edge is already drawn and closes the tip.
    QPainterPath tip(QPointF(-4.4, -1.9));
    tip.lineTo(-7.6, 0);
    tip.lineTo(-4.4, 1.9);
    strokePath(p, tip, c, 1.25);
    strokePolyline(p, {{3.6, -1.9}, {3.6, 1.9}}, c, 1);
    p.restore();
    QPainterPath scribble(QPointF(1.4, 15.2));
    scribble.cubicTo(3.4, 12.6, 5.2, 17.6, 7.6, 15);
    scribble.cubicTo(9.6, 12.8, 11.4, 16.8, 16.4, 15.2);
    strokePath(p, scribble, c, 1.3);
}

void ruler(QPainter& p, const QColor& c)
{
    p.save();
    p.translate(9, 9);
    p.rotate(-45);
    strokeRoundedRect(p, {-8.6, -3.3, 17.2, 6.6}, 1.3, c, 1.35);
    // Positions before the shift of 0.8 added below, which puts the ticks at -4.8, -2.4, 0, 2.4
    // and 4.8, symmetric about the ruler's middle. The tick at index 2 lands on 0 and is the
    // longer one.
    const double ticks[] = {-5.6, -3.2, -0.8, 1.6, 4};
    for (int i = 0; i < 5; ++i) {
        const double length = i == 2 ? 3.2 : 2;
        strokePolyline(p, {{ticks[i] + 0.8, -3.3}, {ticks[i] + 0.8, -3.3 + length}}, c, 1.1);
    }
    p.restore();
}

// A pencil lying on a line: the edited mark.
void pencilLine(QPainter& p, const QColor& c)
{
    p.save();
    p.translate(9.4, 7.6);
    p.rotate(-45);
    strokeRoundedRect(p, {-4.2, -2.1, 10.6, 4.2}, 1, c, 1.6);
    QPainterPath tip(QPointF(-4.2, -2.1));
    tip.lineTo(-7.8, 0);
    tip.lineTo(-4.2, 2.1);
    strokePath(p, tip, c, 1.6);
    p.restore();
    strokePolyline(p, {{2.2, 16}, {15.8, 16}}, c, 1.6);
}

void recordCircle(QPainter& p, const QColor& c)
{
    strokeEllipse(p, {9, 9}, 7.4, c, 1.4);
    fillEllipse(p, {9, 9}, 3.9, c);
}

void xmarkCircle(QPainter& p, const QColor& c)
{
    strokeEllipse(p, {9, 9}, 7.4, c, 1.4);
    strokePolyline(p, {{6.3, 6.3}, {11.7, 11.7}}, c, kLine);
    strokePolyline(p, {{11.7, 6.3}, {6.3, 11.7}}, c, kLine);
}

void checkmarkCircle(QPainter& p, const QColor& c)
{
    strokeEllipse(p, {9, 9}, 7.4, c, 1.4);
    strokePolyline(p, {{5.6, 9.3}, {8, 11.7}, {12.5, 6.4}}, c, kLine);
}

// A page with a folded corner, a picture and lines of text: a formatted document.
void docRichtext(QPainter& p, const QColor& c)
{
    strokePolyline(
        p, {{10.5, 1.5}, {4.5, 1.5}, {3, 3}, {3, 15}, {4.5, 16.5}, {13.5, 16.5}, {15, 15}, {15, 6}, {10.5, 1.5}}, c,
        kFine);
    strokePolyline(p, {{10.5, 1.8}, {10.5, 6}, {14.7, 6}}, c, kFine);
    strokeRoundedRect(p, {5.6, 4.4, 3.2, 3}, 0.6, c, 1.1);
    for (double y : {9.6, 11.8, 14.0}) {
        strokePolyline(p, {{5.6, y}, {12.4, y}}, c, 1.1);
    }
}

// A filled eye with its pupil cut out; slashed, a gap runs along the stroke across it.
void eyeFill(QPainter& p, const QColor& c, bool slashed)
{
    QPainterPath eye(QPointF(1.4, 9));
    // A quadratic curve goes half the way to its control point: the upper lid peaks at y (9 + 2 *
    // 0.6 + 9) / 4 = 4.8, the lower one at 13.2.
    eye.quadTo(9, 0.6, 16.6, 9);
    eye.quadTo(9, 17.4, 1.4, 9);
    p.fillPath(eye, c);
    fillEllipse(p, {9, 9}, 3.4, c);
    clearShape(p, ellipseShape({9, 9}, 2.4), 0);
    fillEllipse(p, {9, 9}, 1.3, c);
    if (slashed) {
        QPainterPath slash(QPointF(3, 1.8));
        slash.lineTo(15.4, 16.2);
        clearShape(p, strokeShape(slash, 1.6), 0.9);
        strokePath(p, slash, c, 1.6);
    }
}

} // namespace

// The order of the calls counts when a name is added twice, because the registry's insert keeps
// the later drawing. The status symbols come last, so a name found in both sets ends up with the
// status drawing.
void registerBuiltInSymbols(const std::function<void(const QString&, SymbolDrawing)>& add)
{
    add("xmark", xmark);
    add("xmark.circle", xmarkCircle);
    add("checkmark.circle", checkmarkCircle);
    add("doc.richtext", docRichtext);
    add("eye.fill", [](QPainter& p, const QColor& c) { eyeFill(p, c, false); });
    add("eye.slash.fill", [](QPainter& p, const QColor& c) { eyeFill(p, c, true); });
    add("rectangle", rectangle);
    add("rectangle.split.1x2", [](QPainter& p, const QColor& c) { split(p, c, true); });
    add("rectangle.split.2x1", [](QPainter& p, const QColor& c) { split(p, c, false); });
    add("doc.on.doc", docOnDoc);
    add("doc.on.doc.fill", docOnDocFill);
    add("square.and.arrow.down", [](QPainter& p, const QColor& c) { trayArrow(p, c, true); });
    add("square.and.arrow.up", [](QPainter& p, const QColor& c) { trayArrow(p, c, false); });
    add("ellipsis.circle", ellipsisCircle);
    add("arrow.uturn.backward", uturnBackward);
    add("eraser", eraser);
    add("signature", signature);
    add("photo.badge.plus", photoBadgePlus);
    add("pencil.tip.crop.circle", pencilTipCropCircle);
    add("text.bubble", textBubble);
    add("eyedropper.halffull", eyedropperHalfFull);
    add("text.viewfinder", textViewfinder);
    add("pencil.and.scribble", pencilAndScribble);
    add("ruler", ruler);
    add("pencil.line", pencilLine);
    add("record.circle", recordCircle);
    // play.fill, viewfinder and scroll are among the status symbols.
    registerStatusSymbols(add);
}

} // namespace vq::skin
