/*
 * Draws the menu's symbols from vector outlines. Each maker returns a path on a 16 by 16 grid with
 * y growing downwards; registration wraps it in a closure that scales the grid to the registry's
 * symbol box and strokes it in the requested colour. Drawing then asks the registry for an image
 * at the wanted size and pixel ratio. Nothing is filled, so parts that look solid rely on strokes
 * that touch or overlap, and outlines need half a pen width of room to stay inside the grid.
 */
#include "skin/menu/MenuSymbols.h"

#include "skin/toolbar/SymbolRegistry.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <functional>

namespace vq::skin {

namespace {

// Paths on a 16 x 16 grid, stroked.
using PathMaker = std::function<QPainterPath()>;

// Open strokes, each through its points.
QPainterPath strokes(std::initializer_list<std::initializer_list<QPointF>> lines)
{
    QPainterPath p;
    for (const auto& line : lines) {
        bool first = true;
        for (const QPointF& point : line) {
            // Moving to the first point starts a new subpath, which keeps the lines of one call
            // unconnected.
            first ? p.moveTo(point) : p.lineTo(point);
            first = false;
        }
    }
    return p;
}

QPainterPath checkmark()
{
    return strokes({{{2.5, 8.5}, {6.2, 12.5}, {13.5, 3.5}}});
}

QPainterPath counterclockwiseArrow()
{
    const QRectF circle(2.5, 2.5, 11, 11);
    QPainterPath p;
    // Qt counts arc angles counterclockwise from three o'clock, so the arc starts at the upper
    // left and its negative sweep runs clockwise to the lower left, leaving a 60 degree gap. The
    // factors 0.866 and 0.5 below are the cosine and sine of that start angle; changing 150 means
    // changing them too.
    p.arcMoveTo(circle, 150);
    p.arcTo(circle, 150, -300);
    // The head at the start of the arc, pointing back along it.
    const QPointF tip = circle.center() + QPointF(-5.5 * 0.866, -5.5 * 0.5);
    p.addPath(strokes({{tip + QPointF(-0.2, -3.6), tip, tip + QPointF(3.4, 0.6)}}));
    return p;
}

QPainterPath trash()
{
    return strokes({{{2.5, 4}, {13.5, 4}},
                    {{6, 4}, {6.5, 2}, {9.5, 2}, {10, 4}},
                    {{3.8, 4}, {4.6, 14}, {11.4, 14}, {12.2, 4}},
                    {{6.8, 6.5}, {7, 11.5}},
                    {{9.2, 6.5}, {9, 11.5}}});
}

QPainterPath camera()
{
    QPainterPath p = strokes({{{5.5, 4.5}, {6.5, 2.5}, {9.5, 2.5}, {10.5, 4.5}}});
    p.addRoundedRect(QRectF(1.5, 4.5, 13, 9), 2, 2);
    p.addEllipse(QPointF(8, 9), 2.6, 2.6);
    return p;
}

QPainterPath gear()
{
    QPainterPath p;
    p.addEllipse(QPointF(8, 8), 2.2, 2.2);
    p.addEllipse(QPointF(8, 8), 5.3, 5.3);
    for (int i = 0; i < 8; ++i) {
        QTransform t;
        t.translate(8, 8);
        // The rotation applies before the translation, so each tooth turns about the grid's
        // centre. For i = 2 it runs from (13.3, 8) to (15.3, 8), which with half the 1.35 pen
        // still ends just inside 16.
        t.rotate(45 * i);
        p.addPath(strokes({{t.map(QPointF(0, -5.3)), t.map(QPointF(0, -7.3))}}));
    }
    return p;
}

QPainterPath crop()
{
    return strokes({{{4, 1.5}, {4, 12}, {14.5, 12}}, {{1.5, 4}, {12, 4}, {12, 14.5}}});
}

QPainterPath circled(QPainterPath inner = {})
{
    QPainterPath p;
    p.addEllipse(QPointF(8, 8), 6.5, 6.5);
    // addPath keeps the inner drawing as separate subpaths, so no line joins it to the ring.
    p.addPath(inner);
    return p;
}

// Only the outline is stroked, so the radius decides the look: at 0.6 or 0.5 the 1.35 wide pen
// covers the middle and the dot is solid, while the 2.8 of the record symbol stays an open ring.
QPainterPath dot(QPointF centre, double radius = 0.6)
{
    QPainterPath p;
    p.addEllipse(centre, radius, radius);
    return p;
}

QPainterPath viewfinder()
{
    return strokes({{{1.5, 5}, {1.5, 1.5}, {5, 1.5}},
                    {{11, 1.5}, {14.5, 1.5}, {14.5, 5}},
                    {{14.5, 11}, {14.5, 14.5}, {11, 14.5}},
                    {{5, 14.5}, {1.5, 14.5}, {1.5, 11}}});
}

QPainterPath scrollPage()
{
    QPainterPath p;
    p.addRoundedRect(QRectF(3.5, 1.5, 9, 13), 1.5, 1.5);
    p.addPath(strokes({{{8, 4.5}, {8, 11}}, {{5.8, 8.8}, {8, 11}, {10.2, 8.8}}}));
    return p;
}

QPainterPath timer()
{
    QPainterPath p;
    p.addEllipse(QPointF(8, 9), 5.8, 5.8);
    p.addPath(strokes({{{6.2, 1.5}, {9.8, 1.5}}, {{8, 9}, {8, 5.6}}, {{8, 9}, {10.4, 10.4}}}));
    return p;
}

QPainterPath recordCircle()
{
    return circled(dot(QPointF(8, 8), 2.8));
}

QPainterPath stopCircle()
{
    QPainterPath inner;
    inner.addRect(QRectF(5.8, 5.8, 4.4, 4.4));
    return circled(inner);
}

QPainterPath pauseCircle()
{
    return circled(strokes({{{6.5, 5.5}, {6.5, 10.5}}, {{9.5, 5.5}, {9.5, 10.5}}}));
}

QPainterPath playCircle()
{
    QPainterPath inner = strokes({{{6.5, 5.2}, {11, 8}, {6.5, 10.8}}});
    // Closing adds the triangle's left side. It has to happen before the ring is added, since it
    // acts on the current subpath.
    inner.closeSubpath();
    return circled(inner);
}

QPainterPath display()
{
    QPainterPath p;
    p.addRoundedRect(QRectF(1.5, 2, 13, 9), 1.5, 1.5);
    p.addPath(strokes({{{8, 11}, {8, 13.5}}, {{5, 14}, {11, 14}}}));
    return p;
}

QPainterPath eye()
{
    QPainterPath p;
    p.moveTo(1.2, 8);
    // The control points lie well beyond the lids: a quadratic curve gets only halfway to its
    // control point, so the upper lid peaks at y = 4.25 and the lower at 11.75, which leaves room
    // for the iris between 5.7 and 10.3.
    p.quadTo(8, 0.5, 14.8, 8);
    p.quadTo(8, 15.5, 1.2, 8);
    p.addEllipse(QPointF(8, 8), 2.3, 2.3);
    return p;
}

QPainterPath eyeSlash()
{
    QPainterPath p = eye();
    p.addPath(strokes({{{2.5, 1.5}, {13.5, 14.5}}}));
    return p;
}

QPainterPath power()
{
    QPainterPath p;
    const QRectF circle(2.5, 2.8, 11, 11);
    p.arcMoveTo(circle, 55);
    p.arcTo(circle, 55, 250);
    p.addPath(strokes({{{8, 1.2}, {8, 7.5}}}));
    return p;
}

QPainterPath antenna()
{
    QPainterPath p = dot(QPointF(8, 8), 1.3);
    for (const double r : {3.6, 6.2}) {
        const QRectF box(8 - r, 8 - r, 2 * r, 2 * r);
        // Without this move, arcTo would draw a line from the end of the previous shape to the
        // start of the arc. The 80 degree sweeps from 140 and -40 centre the waves on the left and
        // right.
        p.arcMoveTo(box, 140);
        p.arcTo(box, 140, 80);
        p.arcMoveTo(box, -40);
        p.arcTo(box, -40, 80);
    }
    return p;
}

QPainterPath arrowDownCircle()
{
    return circled(strokes({{{8, 4.5}, {8, 11}}, {{5.5, 8.6}, {8, 11}, {10.5, 8.6}}}));
}

QPainterPath halfFilledCircle()
{
    // The left half hatched densely enough to read as filled at menu size.
    QPainterPath inner;
    // The step equals the pen width, so neighbouring strokes touch. Each runs the full height of
    // the circle at its x: at 2.6 the half height is the root of 42.25 - 29.16, about 3.6. The
    // clamp keeps the root defined should a start left of 1.5 be chosen.
    for (double x = 2.6; x <= 8; x += 1.35) {
        const double h = std::sqrt(std::max(0.0, 6.5 * 6.5 - (8 - x) * (8 - x)));
        inner.moveTo(x, 8 - h);
        inner.lineTo(x, 8 + h);
    }
    return circled(inner);
}

QPainterPath folderPlus()
{
    // The folder's outline stops at (11, 7.5) and (8.5, 13.5), leaving its lower right corner open
    // for the plus.
    QPainterPath p = strokes({{{1.5, 13.5}, {1.5, 3}, {5.5, 3}, {7, 4.5}, {11, 4.5}, {11, 7.5}},
                              {{1.5, 13.5}, {8.5, 13.5}},
                              {{12, 9.5}, {12, 15}},
                              {{9.3, 12.2}, {14.7, 12.2}}});
    return p;
}

QPainterPath handTap()
{
    QPainterPath p = dot(QPointF(8, 9.5), 1.6);
    for (const double r : {4.0, 6.5}) {
        const QRectF box(8 - r, 9.5 - r, 2 * r, 2 * r);
        p.arcMoveTo(box, 30);
        p.arcTo(box, 30, 120);
    }
    return p;
}

QPainterPath infoCircle()
{
    QPainterPath p = circled(strokes({{{8, 7.2}, {8, 11.5}}}));
    p.addPath(dot(QPointF(8, 4.9), 0.5));
    return p;
}

QPainterPath questionCircle()
{
    QPainterPath inner;
    inner.moveTo(5.8, 6.2);
    inner.cubicTo(5.8, 3.6, 10.2, 3.6, 10.2, 6.2);
    inner.cubicTo(10.2, 7.8, 8, 7.9, 8, 9.6);
    inner.addPath(dot(QPointF(8, 11.8), 0.5));
    return circled(inner);
}

QPainterPath plusRectangles()
{
    QPainterPath p;
    p.addRoundedRect(QRectF(4.5, 4.5, 10, 10), 1.5, 1.5);
    // The rear rectangle shows only its left and top edges, as if the front one hid the rest;
    // nothing is filled that could cover it.
    p.addPath(strokes({{{1.5, 11}, {1.5, 1.5}, {11, 1.5}}, {{9.5, 7}, {9.5, 12}}, {{7, 9.5}, {12, 9.5}}}));
    return p;
}

QPainterPath doorArrowRight()
{
    // The door's right side is open between y = 4 and 12 so that the arrow can pass through.
    return strokes({{{8, 4}, {8, 1.5}, {1.5, 1.5}, {1.5, 14.5}, {8, 14.5}, {8, 12}},
                    {{5.5, 8}, {14.5, 8}},
                    {{12, 5.5}, {14.5, 8}, {12, 10.5}}});
}

QPainterPath sliders()
{
    QPainterPath p = strokes({{{1.5, 3.5}, {14.5, 3.5}}, {{1.5, 8}, {14.5, 8}}, {{1.5, 12.5}, {14.5, 12.5}}});
    p.addEllipse(QPointF(10.5, 3.5), 1.6, 1.6);
    p.addEllipse(QPointF(5, 8), 1.6, 1.6);
    p.addEllipse(QPointF(9, 12.5), 1.6, 1.6);
    return p;
}

QPainterPath speakerWaves()
{
    QPainterPath p = strokes({{{1.5, 6}, {4, 6}, {7.5, 2.5}, {7.5, 13.5}, {4, 10}, {1.5, 10}}});
    // Joins the last point to the first while the speaker's body is still the current subpath; the
    // waves added next stay open.
    p.closeSubpath();
    for (const double r : {2.6, 5.0}) {
        const QRectF box(8.5 - r, 8 - r, 2 * r, 2 * r);
        p.arcMoveTo(box, -45);
        p.arcTo(box, -45, 90);
    }
    return p;
}

QPainterPath trayArrowDown()
{
    return strokes({{{1.5, 9}, {1.5, 14.5}, {14.5, 14.5}, {14.5, 9}},
                    {{1.5, 9}, {5, 9}, {6, 11}, {10, 11}, {11, 9}, {14.5, 9}},
                    {{8, 1.5}, {8, 7.5}},
                    {{5.8, 5.3}, {8, 7.5}, {10.2, 5.3}}});
}

QPainterPath wind()
{
    QPainterPath p;
    p.moveTo(1.5, 5.5);
    p.lineTo(10, 5.5);
    p.cubicTo(13.5, 5.5, 13.5, 1.5, 10.5, 2);
    p.moveTo(1.5, 9);
    p.lineTo(12.5, 9);
    p.cubicTo(15.5, 9, 15.5, 13.5, 12.5, 13);
    p.moveTo(1.5, 12);
    p.lineTo(7, 12);
    return p;
}

QPainterPath photo()
{
    QPainterPath p;
    p.addRoundedRect(QRectF(1.5, 2.5, 13, 11), 1.5, 1.5);
    p.addPath(strokes({{{1.5, 11.5}, {5.5, 7.5}, {8.5, 10.5}, {10.5, 8.5}, {14.5, 12.5}}}));
    p.addEllipse(QPointF(10.5, 5.5), 1.1, 1.1);
    return p;
}

QPainterPath folder()
{
    QPainterPath p = strokes({{{1.5, 13.5}, {1.5, 3}, {5.5, 3}, {7, 4.5}, {14.5, 4.5}, {14.5, 13.5}}});
    p.closeSubpath();
    return p;
}

QPainterPath screenTv()
{
    QPainterPath p;
    // Of the strokes below, the first is the stand, the next two form a 4 and the last two a K.
    p.addRoundedRect(QRectF(1.5, 2.5, 13, 9.5), 1.5, 1.5);
    p.addPath(strokes({{{5, 14.2}, {11, 14.2}},
                       {{4.5, 5}, {4.5, 7.6}, {6.6, 7.6}},
                       {{6, 5.2}, {6, 9.4}},
                       {{8.6, 5}, {8.6, 9.4}},
                       {{11.4, 5}, {8.8, 7.4}, {11.4, 9.4}}}));
    return p;
}

QPainterPath video()
{
    QPainterPath p;
    p.addRoundedRect(QRectF(1.5, 4, 9, 8), 1.5, 1.5);
    // The lens needs no closing line: both ends lie on the body's right edge, at x = 10.5.
    QPainterPath lens = strokes({{{10.5, 7}, {14.5, 4.8}, {14.5, 11.2}, {10.5, 9}}});
    p.addPath(lens);
    return p;
}

QPainterPath sparkles()
{
    auto star = [](QPointF c, double r) {
        QPainterPath s;
        s.moveTo(c + QPointF(0, -r));
        // With the centre as control point, each side bends inwards between two tips, which gives
        // a star with four points.
        s.quadTo(c, c + QPointF(r, 0));
        s.quadTo(c, c + QPointF(0, r));
        s.quadTo(c, c + QPointF(-r, 0));
        s.quadTo(c, c + QPointF(0, -r));
        return s;
    };
    QPainterPath p = star(QPointF(6.5, 9), 5);
    p.addPath(star(QPointF(12.5, 3.8), 2.4));
    return p;
}

} // namespace

// The menu's symbols go into the program's registry, unless it draws that name already.
void registerMenuSymbols()
{
    // The static's initializer runs the table once per process, however often symbols are drawn.
    static const bool registered = [] {
        const std::pair<const char*, PathMaker> table[] = {
            {"checkmark", checkmark},
            {"arrow.counterclockwise", counterclockwiseArrow},
            {"trash", trash},
            {"camera", camera},
            {"gearshape", gear},
            {"crop", crop},
            {"viewfinder", viewfinder},
            {"scroll", scrollPage},
            {"timer", timer},
            {"record.circle", recordCircle},
            {"stop.circle", stopCircle},
            {"pause.circle", pauseCircle},
            {"play.circle", playCircle},
            {"display", display},
            {"eye", eye},
            {"eye.slash", eyeSlash},
            {"power", power},
            {"antenna.radiowaves.left.and.right", antenna},
            {"arrow.down.circle", arrowDownCircle},
            {"circle.lefthalf.filled", halfFilledCircle},
            {"folder.badge.plus", folderPlus},
            {"hand.tap", handTap},
            {"info.circle", infoCircle},
            {"questionmark.circle", questionCircle},
            {"plus.rectangle.on.rectangle", plusRectangles},
            {"rectangle.portrait.and.arrow.right", doorArrowRight},
            {"slider.horizontal.3", sliders},
            {"speaker.wave.2", speakerWaves},
            {"tray.and.arrow.down", trayArrowDown},
            {"wind", wind},
            {"photo", photo},
            {"folder", folder},
            {"4k.tv", screenTv},
            {"video", video},
            {"sparkles", sparkles},
        };
        for (const auto& [name, maker] : table) {
            if (hasSymbol(QString::fromLatin1(name))) {
                continue;
            }
            // A checkmark stands alone at the row's edge and reads better a little heavier.
            const double width = QByteArray(name) == "checkmark" ? 1.9 : 1.35;
            // The maker and width are captured by value because the closure outlives this local
            // table. The path is built anew at each drawing.
            registerSymbol(QString::fromLatin1(name), [maker, width](QPainter& painter, const QColor& colour) {
                // Scaling comes first, so the pen width counts in grid units too and strokes keep
                // their proportion at any symbol size.
                painter.scale(kSymbolBox / 16, kSymbolBox / 16);
                painter.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                painter.setBrush(Qt::NoBrush);
                painter.drawPath(maker());
            });
        }
        return true;
    }();
    Q_UNUSED(registered);
}

bool drawMenuSymbol(QPainter& painter, const QString& name, const QRectF& box, const QColor& colour)
{
    // Registering here lets callers draw without any setup of their own.
    registerMenuSymbols();
    const double scale = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // The shorter side sets the size and the image goes to the top left corner, not the middle: a
    // 20 by 16 box asks for a 16 point symbol and leaves the spare 4 points on the right.
    const QImage image = symbolImage(name, std::min(box.width(), box.height()), colour, scale);
    if (image.isNull()) {
        return false;
    }
    painter.drawImage(box.topLeft(), image);
    return true;
}

} // namespace vq::skin
