/*
 * Draws the media, capture and visibility symbols and hands each one to a callback under its name.
 * Every drawing takes a painter and one colour and works in the coordinates of the 18 x 18 box,
 * with y pointing down. Shapes such as the speaker body are returned as paths so that a filled and
 * an outlined variant can share them. Overlapping parts are told apart by clearing pixels, not by
 * painting a background, so the order inside a drawing matters: back part, cut, front part.
 * registerStatusSymbols runs as the last step of registerBuiltInSymbols.
 */
#include "skin/toolbar/Symbols.h"

#include "skin/toolbar/IconStrokes.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace vq::skin {

namespace {

constexpr double kLine = 1.5;
constexpr double kFine = 1.3;

// Joins the points in order and closes the outline back to the first one. The list must not be
// empty, because first() needs an element.
QPainterPath polygon(const QList<QPointF>& points)
{
    QPainterPath path(points.first());
    for (qsizetype i = 1; i < points.size(); ++i) {
        path.lineTo(points[i]);
    }
    path.closeSubpath();
    return path;
}

// A diagonal bar across the symbol with a gap cut around it, so it reads on any background.
void slash(QPainter& p, const QColor& c)
{
    QPainterPath bar(QPointF(2.6, 2.6));
    bar.lineTo(15.4, 15.4);
    // The slash has to be the last part of a symbol: the cut removes what is already painted
    // around the bar, and anything painted afterwards would fill the gap again.
    clearShape(p, strokeShape(bar, 1.6), 0.9);
    strokePath(p, bar, c, 1.6);
}

void timer(QPainter& p, const QColor& c)
{
    strokeEllipse(p, {9, 10}, 6.6, c, kLine);
    strokePolyline(p, {{7.2, 1.8}, {10.8, 1.8}}, c, kLine);
    strokePolyline(p, {{9, 1.8}, {9, 3.4}}, c, kFine);
    strokePolyline(p, {{9, 10}, {11.6, 7.2}}, c, kLine);
}

void chevronUpDown(QPainter& p, const QColor& c)
{
    strokePolyline(p, {{5, 7}, {9, 3}, {13, 7}}, c, 1.8);
    strokePolyline(p, {{5, 11}, {9, 15}, {13, 11}}, c, 1.8);
}

QPainterPath speakerBody()
{
    return polygon({{1.8, 6.6}, {4.8, 6.6}, {9, 2.8}, {9, 15.2}, {4.8, 11.4}, {1.8, 11.4}});
}

void speakerWaves(QPainter& p, const QColor& c)
{
    p.fillPath(speakerBody(), c);
    for (const double r : {3.4, 6.4}) {
        QPainterPath arc;
        // Without this move arcTo would first draw a line from the path's origin to the arc. The
        // arc then runs clockwise from 48 degrees above the horizontal to 48 below it, symmetric
        // about y 9. After the shift its centre is at x 10.6, so the larger arc reaches x 17, or
        // 17.65 with half the line width, still inside the box.
        arc.arcMoveTo(QRectF(9 - r, 9 - r, 2 * r, 2 * r), 48);
        arc.arcTo(QRectF(9 - r, 9 - r, 2 * r, 2 * r), 48, -96);
        arc.translate(1.6, 0);
        strokePath(p, arc, c, kFine);
    }
}

void speakerSlash(QPainter& p, const QColor& c)
{
    strokePath(p, speakerBody(), c, kFine);
    slash(p, c);
}

void microphone(QPainter& p, const QColor& c, bool filled)
{
    const QRectF capsule(6, 1.4, 6, 9.8);
    if (filled) {
        p.fillPath(roundedRectShape(capsule, 3), c);
    } else {
        strokeRoundedRect(p, capsule, 3, c, kFine);
    }
    QPainterPath cup(QPointF(3.6, 8.4));
    // The curve's lowest point is at y (2 * 8.4 + 6 * 15.2) / 8 = 13.5, so the stand that starts
    // at 13.6 meets it. A change to the control points has to move the stand too.
    cup.cubicTo(3.6, 15.2, 14.4, 15.2, 14.4, 8.4);
    strokePath(p, cup, c, kFine);
    strokePolyline(p, {{9, 13.6}, {9, 16.4}}, c, kFine);
}

QPainterPath arrowShape()
{
    return polygon({{4.4, 1.8}, {14.2, 11}, {9.7, 11.2}, {12, 15.4}, {10.1, 16.3}, {7.8, 12}, {4.4, 15}});
}

void cursorArrow(QPainter& p, const QColor& c)
{
    strokePath(p, arrowShape(), c, kFine);
}

void cursorArrowSlash(QPainter& p, const QColor& c)
{
    cursorArrow(p, c);
    slash(p, c);
}

void playFill(QPainter& p, const QColor& c)
{
    QPainterPath triangle = polygon({{4.6, 2.6}, {15, 9}, {4.6, 15.4}});
    p.fillPath(triangle, c);
    // The stroke in the same colour lies half outside the path, which makes the filled triangle
    // 0.6 larger on every side.
    strokePath(p, triangle, c, 1.2);
}

void pauseFill(QPainter& p, const QColor& c)
{
    p.fillPath(roundedRectShape({3.6, 2.6, 3.8, 12.8}, 1.1), c);
    p.fillPath(roundedRectShape({10.6, 2.6, 3.8, 12.8}, 1.1), c);
}

void trayArrowDownFill(QPainter& p, const QColor& c)
{
    // The top edge dips from y 10.2 to 12.2 between x 5.6 and 12.4, which leaves free space below
    // the arrow's tip at (9, 9). Tray and arrow share a colour and would merge if they touched.
    QPainterPath tray = polygon({{1.8, 10.2},
                                 {5.6, 10.2},
                                 {6.8, 12.2},
                                 {11.2, 12.2},
                                 {12.4, 10.2},
                                 {16.2, 10.2},
                                 {16.2, 15.2},
                                 {14.8, 16.6},
                                 {3.2, 16.6},
                                 {1.8, 15.2}});
    p.fillPath(tray, c);
    strokePolyline(p, {{9, 1.4}, {9, 8.8}}, c, 1.7);
    strokePolyline(p, {{5.9, 5.9}, {9, 9}, {12.1, 5.9}}, c, 1.7);
}

void rectangleStack(QPainter& p, const QColor& c)
{
    strokeRoundedRect(p, {2, 6.4, 14, 10}, 2, c, kLine);
    strokePolyline(p, {{3.8, 3.9}, {14.2, 3.9}}, c, kFine);
    strokePolyline(p, {{5.6, 1.6}, {12.4, 1.6}}, c, kFine);
}

void photoOnRectangleAngled(QPainter& p, const QColor& c)
{
    p.save();
    // Moving the origin to the centre of the box first makes the back frame tilt about that
    // centre. The restore below must come before the front photo, which is drawn upright.
    p.translate(9, 9);
    p.rotate(-9);
    strokeRoundedRect(p, {-6.4, -6.6, 12.6, 9.8}, 1.8, c, 1.1);
    p.restore();
    const QRectF photo(3.6, 5.6, 13, 10.4);
    // Removes the part of the tilted frame that lies behind the photo; the photo's own outline has
    // to follow, or the cut would take it away as well.
    clearShape(p, roundedRectShape(photo, 2), 1.1);
    strokeRoundedRect(p, photo, 2, c, kFine);
    strokePolyline(p, {{5.2, 14.2}, {8.6, 10.6}, {11, 13}, {12.4, 11.7}, {14.8, 14.2}}, c, 1.1);
    fillEllipse(p, {12.6, 8.6}, 1.1, c);
}

void viewfinder(QPainter& p, const QColor& c)
{
    strokeCornerBrackets(p, c, kLine);
    strokeEllipse(p, {9, 9}, 2.4, c, kFine);
}

// A scroll of paper rolled at both ends.
void scroll(QPainter& p, const QColor& c)
{
    // One outline traces both rolls: the upper one bulges out on the right between y 2.2 and 5.4,
    // the lower one on the left between 15.8 and 12.6, from where the path returns to the left
    // edge at x 5.
    QPainterPath sheet(QPointF(5, 2.2));
    sheet.lineTo(13.6, 2.2);
    sheet.cubicTo(15.6, 2.2, 15.6, 5.4, 13.6, 5.4);
    sheet.lineTo(13, 5.4);
    sheet.lineTo(13, 13.2);
    sheet.cubicTo(13, 16.6, 10, 15.8, 4.6, 15.8);
    sheet.cubicTo(2.4, 15.8, 2.4, 12.6, 4.6, 12.6);
    sheet.lineTo(5, 12.6);
    sheet.closeSubpath();
    strokePath(p, sheet, c, kFine);
    strokePolyline(p, {{5, 2.2}, {5, 12.6}}, c, kFine);
    strokePolyline(p, {{7.4, 6.6}, {10.6, 6.6}}, c, 1.1);
    strokePolyline(p, {{7.4, 9.4}, {10.6, 9.4}}, c, 1.1);
}

void plusRectangleOnRectangle(QPainter& p, const QColor& c)
{
    strokeRoundedRect(p, {1.8, 5.4, 10.6, 10.8}, 2, c, kFine);
    const QRectF front(5.6, 1.8, 10.6, 10.8);
    clearShape(p, roundedRectShape(front, 2), 1.1);
    strokeRoundedRect(p, front, 2, c, kFine);
    // The two strokes cross at (10.9, 7.2), the centre of front: 5.6 + 10.6 / 2 and 1.8 + 10.8 /
    // 2. Moving front means moving them as well.
    strokePolyline(p, {{10.9, 4.6}, {10.9, 9.8}}, c, kFine);
    strokePolyline(p, {{8.3, 7.2}, {13.5, 7.2}}, c, kFine);
}

QPainterPath eyeShape()
{
    QPainterPath eye(QPointF(1.2, 9));
    // The lids reach only part of the way to their control points: the upper one peaks at y (2 * 9
    // + 6 * 3.2) / 8 = 4.65, the lower one mirrors it at 13.35.
    eye.cubicTo(4.6, 3.2, 13.4, 3.2, 16.8, 9);
    eye.cubicTo(13.4, 14.8, 4.6, 14.8, 1.2, 9);
    return eye;
}

void eyeFill(QPainter& p, const QColor& c)
{
    p.fillPath(eyeShape(), c);
    // The hole of radius 3.3 stays within the lids, and the pupil of radius 2 painted into it
    // leaves a clear ring 1.3 wide.
    clearShape(p, ellipseShape({9, 9}, 3.3), 0);
    fillEllipse(p, {9, 9}, 2, c);
}

void eyeSlashFill(QPainter& p, const QColor& c)
{
    eyeFill(p, c);
    slash(p, c);
}

// Two arrows chasing each other round a circle.
void circlePath(QPainter& p, const QColor& c)
{
    const QRectF ring(3, 3, 12, 12);
    // The arcs cover 20 to 160 and 200 to 340 degrees, so a gap of 40 degrees remains in front of
    // each arrow head.
    for (const double start : {20.0, 200.0}) {
        QPainterPath arc;
        arc.arcMoveTo(ring, start);
        arc.arcTo(ring, start, 140);
        strokePath(p, arc, c, kLine);
        // arcTo leaves the current position at the arc's end. For the first arc that is 160
        // degrees on a radius of 6 about (9, 9), roughly (3.4, 6.9).
        const QPointF tip = arc.currentPosition();
        const double a = (start + 140) * M_PI / 180;
        // The arrow head points along the arc's direction at its end (anticlockwise on screen).
        const QPointF along(-std::sin(a), -std::cos(a));
        // The outward radius at the tip, at right angles to along. Qt's angles grow anticlockwise
        // while y points down, hence the negated sine. The head's two wings end 2.6 behind the tip
        // and 2.2 to either side of it.
        const QPointF across(std::cos(a), -std::sin(a));
        strokePolyline(p, {tip - 2.6 * along + 2.2 * across, tip, tip - 2.6 * along - 2.2 * across}, c, kLine);
    }
}

// A pipette, drawn in outline (the picker's tool shows it half filled).
void eyedropper(QPainter& p, const QColor& c)
{
    p.save();
    // In the turned frame the pipette lies along the x axis: positive x points to the upper right,
    // where the bulb is, and the tip at x -8.2 lands near (3.2, 14.8).
    p.translate(9, 9);
    p.rotate(-45);
    strokeRoundedRect(p, QRectF(3.2, -3.1, 5.2, 6.2), 2.4, c, 1.2);
    strokePolyline(p, {{2.4, -4}, {2.4, 4}}, c, kLine);
    strokeRoundedRect(p, QRectF(-5.6, -2, 8, 4), 1, c, 1.2);
    strokePolyline(p, {{-5.6, 0}, {-8.2, 0}}, c, 1.3);
    p.restore();
}

// A window with its title bar in front of a larger frame: a picture of a selection.
void windowOnRectangle(QPainter& p, const QColor& c)
{
    strokeRoundedRect(p, QRectF(1.8, 5.4, 11.6, 9.2), 1.4, c, kFine);
    strokePolyline(p, {{1.8, 8.2}, {13.4, 8.2}}, c, kFine);
    // Only the top and right edges of the back frame are drawn. They pass outside the window, so
    // no cut is needed here.
    strokePolyline(p, {{4.6, 3}, {16.2, 3}, {16.2, 12.2}}, c, kFine);
}

} // namespace

void registerStatusSymbols(const std::function<void(const QString&, SymbolDrawing)>& add)
{
    add("timer", timer);
    add("chevron.up.chevron.down", chevronUpDown);
    add("speaker.wave.2.fill", speakerWaves);
    add("speaker.slash", speakerSlash);
    add("mic.fill", [](QPainter& p, const QColor& c) { microphone(p, c, true); });
    add("mic.slash", [](QPainter& p, const QColor& c) {
        microphone(p, c, false);
        slash(p, c);
    });
    add("cursorarrow", cursorArrow);
    add("cursorarrow.slash", cursorArrowSlash);
    add("play.fill", playFill);
    add("pause.fill", pauseFill);
    add("tray.and.arrow.down.fill", trayArrowDownFill);
    add("rectangle.stack", rectangleStack);
    add("photo.on.rectangle.angled", photoOnRectangleAngled);
    add("viewfinder", viewfinder);
    add("scroll", scroll);
    add("plus.rectangle.on.rectangle", plusRectangleOnRectangle);
    add("eye.fill", eyeFill);
    add("eye.slash.fill", eyeSlashFill);
    add("arrow.triangle.2.circlepath", circlePath);
    add("eyedropper", eyedropper);
    add("macwindow.on.rectangle", windowOnRectangle);
}

} // namespace vq::skin
