/*
 * Draws a finished measurement and supplies the colours, label positions and paths it is built
 * from. drawRulerMeasurement picks a line segment or a box by the size of the rectangle between
 * the two ends, then paints the summary last so that it stays on top. The ends, rectangle and
 * bounds are in view points, while width, height and distance arrive already in pixels and are
 * only turned into text. Label positions are worked out by separate functions, so callers can
 * reserve the same places before anything is drawn.
 */
#include "inspection/RulerDrawing.h"

#include "foundation/ColorAlpha.h"
#include "inspection/MeasurementText.h"
#include "inspection/RulerLabel.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vq::inspection {

namespace {

QColor black(double alpha)
{
    return QColor(0, 0, 0, qRound(255 * alpha));
}

// Clears the brush first, since drawPath would otherwise fill the path with whatever brush was
// left set. The new pen and brush stay on the painter; drawRulerMeasurement restores them at its
// end.
void stroke(QPainter& p, const QPainterPath& path, const QColor& colour, double width,
            Qt::PenCapStyle cap = Qt::FlatCap, Qt::PenJoinStyle join = Qt::MiterJoin)
{
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(colour, width, Qt::SolidLine, cap, join));
    p.drawPath(path);
}

QString pixelsText(double value)
{
    return QString::number(roundedPixels(value)) + QStringLiteral(" px");
}

// Accepts the ends in any order: (50, 10) and (20, 40) give a 30 x 30 rectangle at (20, 10).
QRectF measuredRect(QPointF a, QPointF b)
{
    return {QPointF(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
            QSizeF(std::abs(b.x() - a.x()), std::abs(b.y() - a.y()))};
}

void drawSegment(QPainter& p, const RulerMeasurementDrawing& r)
{
    const double theta = std::atan2(r.end.y() - r.start.y(), r.end.x() - r.start.x());
    // A vector of length 6.5 at right angles to the segment, so each end gets a cross bar 13 long.
    // A horizontal drag to the right has theta = 0 and o = (0, -6.5). With both ends equal atan2
    // gives 0, and the bar is upright.
    const QPointF o(6.5 * std::sin(theta), -6.5 * std::cos(theta));
    QPainterPath path;
    path.moveTo(r.start);
    path.lineTo(r.end);
    path.moveTo(r.start + o);
    path.lineTo(r.start - o);
    path.moveTo(r.end + o);
    path.lineTo(r.end - o);
    // The dark stroke is twice as wide as the coloured one above it, leaving a rim of 0.75 on each
    // side.
    stroke(p, path, black(0.45), 3);
    stroke(p, path, r.secondary, 1.5);
    drawRulerEndpoint(p, r.primary, r.start);
    drawRulerEndpoint(p, r.primary, r.end);
}

// Paints from the bottom up: fill, outlines, ticks, corner brackets, diagonal, labels. Later
// layers cover earlier ones, so the order matters.
void drawBox(QPainter& p, const RulerMeasurementDrawing& r, const QRectF& rect)
{
    const double fillAlpha = r.snapped ? 0.075 : 0.085;
    const double outline = r.snapped ? 1.5 : 1.15;
    const QColor cornerColour = r.snapped ? r.secondary : QColor(Qt::white);
    const double cap = r.snapped ? 11 : 9;
    const double cornerWidth = r.snapped ? 2.1 : 1.9;

    p.fillRect(rect, foundation::withAlpha(r.primary, fillAlpha));
    QPainterPath grown;
    grown.addRect(rect.adjusted(-0.5, -0.5, 0.5, 0.5));
    stroke(p, grown, black(0.36), 1);
    QPainterPath box;
    box.addRect(rect);
    stroke(p, box, r.primary, outline);
    QPainterPath inset;
    inset.addRect(rect.adjusted(1, 1, -1, -1));
    stroke(p, inset, QColor(255, 255, 255, qRound(255 * 0.45)), 0.6);
    drawRulerTicks(p, r.secondary, rect);

    // Each arm takes at most 32% of a side, so two brackets on one side never meet. A dragged box
    // of 20 x 100 gets min(6.4, 9, 32) = 6.4. Below 2.5, which means a side under about 7.8, the
    // brackets are left out.
    const double arm = std::min({rect.width() * 0.32, cap, rect.height() * 0.32});
    if (arm >= 2.5) {
        const QPainterPath corners = rulerCornerPath(rect, arm);
        stroke(p, corners, black(0.42), 1.5 + cornerWidth, Qt::SquareCap);
        stroke(p, corners, cornerColour, cornerWidth, Qt::SquareCap);
    }
    // Only a drag has a meaningful diagonal; a snapped box is always given its top-left and
    // bottom-right corners.
    if (!r.snapped && rect.width() >= 14 && rect.height() >= 14) {
        QPen dashed(foundation::withAlpha(r.secondary, 0.55), 0.9);
        dashed.setDashPattern({4 / 0.9, 4 / 0.9});
        p.setPen(dashed);
        p.drawLine(r.start, r.end);
    }
    // The rectangle's size in points decides whether the label fits, while its text shows the
    // pixel width.
    if (rect.width() >= 64) {
        const QString text = pixelsText(r.width);
        drawRulerLabel(p, text, foundation::withAlpha(r.primary, 0.94), RulerLabelSize::compact,
                       rulerWidthLabelCentre(rect, text, r.bounds, r.avoidRects), r.bounds);
    }
    if (rect.height() >= 54) {
        drawRulerLabel(p, pixelsText(r.height), foundation::withAlpha(r.primary, 0.94), RulerLabelSize::compact,
                       rulerHeightLabelCentre(rect, r.bounds), r.bounds);
    }
}

} // namespace

QColor rulerBlue()
{
    return QColor(10, 132, 255);
}

QColor rulerLightBlue()
{
    return QColor(64, 186, 255);
}

QColor rulerPink()
{
    return QColor(255, 55, 95);
}

QColor rulerLightPink()
{
    return QColor(255, 105, 135);
}

// Prefers a place above the box, and goes inside when the top is under 32 or the label would come
// within 4 points of an avoided rectangle. With the top at 100 the centre is at y = 86 above or
// 115 inside.
QPointF rulerWidthLabelCentre(const QRectF& rect, const QString& text, QSizeF bounds, const QList<QRectF>& avoid)
{
    const QPointF inside(rect.center().x(), rect.top() + 15);
    if (rect.top() < 32) {
        return inside;
    }
    const QPointF above(rect.center().x(), rect.top() - 14);
    const QRectF label = rulerLabelRect(text, RulerLabelSize::compact, above, bounds);
    for (const QRectF& a : avoid) {
        if (label.intersects(a.adjusted(-4, -4, 4, 4))) {
            return inside;
        }
    }
    return above;
}

// Prefers the right side and changes to the left when fewer than 52 points remain. In a width of
// 800, a right edge at 746 still counts as fitting, but 776 is pulled back to 770 to keep 30
// points from the border. On the left the centre never goes below 30.
QPointF rulerHeightLabelCentre(const QRectF& rect, QSizeF bounds)
{
    const double x = rect.right() + 52 > bounds.width() ? std::max(rect.left() - 30, 30.0)
                                                        : std::min(rect.right() + 30, bounds.width() - 30);
    return {x, rect.center().y()};
}

// Sits below the box while 24 points plus a margin of 6 remain. In a height of 600, a bottom edge
// at 570 gives y = 590, but 571 moves the label above the box, no higher than y = 18.
QPointF rulerSummaryLabelCentre(const QRectF& rect, QSizeF bounds)
{
    const double y = rect.bottom() + 24 <= bounds.height() - 6 ? rect.bottom() + 20 : std::max(rect.top() - 20, 18.0);
    return {rect.center().x(), y};
}

void drawRulerMeasurement(QPainter& p, const RulerMeasurementDrawing& r)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF rect = measuredRect(r.start, r.end);
    const QString summary = measurementLabelText(QString(), r.scale, r.width, r.height, r.distance);
    const QPointF summaryCentre = rulerSummaryLabelCentre(rect, r.bounds);
    // Under 2 points on either side a box would collapse, so the measurement is drawn as a segment
    // with end marks.
    if (rect.width() < 2 || rect.height() < 2) {
        drawSegment(p, r);
    } else if (r.showSummary) {
        // Near the bottom edge the summary goes above the box, where the width label would lie
        // under it: the width label then moves inside the box.
        RulerMeasurementDrawing box = r;
        // Added to a copy, so the caller's list is unchanged. For a box top at 300 with the
        // summary above, the centres would be y = 280 and 286; the width label goes to 315
        // instead.
        box.avoidRects.append(rulerLabelRect(summary, RulerLabelSize::regular, summaryCentre, r.bounds));
        drawBox(p, box, rect);
    } else {
        drawBox(p, r, rect);
    }
    if (r.showSummary) {
        drawRulerLabel(p, summary, std::nullopt, RulerLabelSize::regular, summaryCentre, r.bounds);
    }
    p.restore();
}

// Places ticks every 10 view points along the top and left sides, pointing inward. Sides shorter
// than 36 get none.
QPainterPath rulerTicksPath(const QRectF& rect)
{
    QPainterPath path;
    const auto length = [](double e) {
        // Rounding gives a whole tick number to test: offset 100 is tick 10 and gets length 7,
        // offset 50 is tick 5 and gets 5, the others 3.
        const long long n = std::llround(e / 10);
        return n % 10 == 0 ? 7.0 : n % 5 == 0 ? 5.0 : 3.0;
    };
    if (rect.width() >= 36) {
        // Stops 4 points before the far corner: a width of 40 gets ticks at 10, 20 and 30.
        for (double e = 10; e < rect.width() - 4; e += 10) {
            const double l = length(e);
            // Each tick must leave 6 points of the other side free. In a box 10 high the short
            // ticks fit (9), but the one at 50 is dropped (11).
            if (l + 6 <= rect.height()) {
                path.moveTo(rect.left() + e, rect.top() + 0.5);
                path.lineTo(rect.left() + e, rect.top() + 0.5 + l);
            }
        }
    }
    if (rect.height() >= 36) {
        for (double e = 10; e < rect.height() - 4; e += 10) {
            const double l = length(e);
            if (l + 6 <= rect.width()) {
                path.moveTo(rect.left() + 0.5, rect.top() + e);
                path.lineTo(rect.left() + 0.5 + l, rect.top() + e);
            }
        }
    }
    return path;
}

void drawRulerTicks(QPainter& p, const QColor& colour, const QRectF& rect)
{
    const QPainterPath path = rulerTicksPath(rect);
    if (!path.isEmpty()) {
        stroke(p, path, foundation::withAlpha(colour, 0.58), 0.75);
    }
}

void drawRulerEndpoint(QPainter& p, const QColor& colour, QPointF point)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(black(0.45));
    p.drawEllipse(point, 4.2, 4.2);
    p.setBrush(Qt::white);
    p.drawEllipse(point, 3, 3);
    p.setBrush(Qt::NoBrush);
    // The ring is centred on radius 3 and covers 2.2 to 3.8, so 0.4 of the dark disc stays visible
    // around it.
    p.setPen(QPen(colour, 1.6));
    p.drawEllipse(point, 3, 3);
    p.restore();
}

// Each bracket is one subpath running arm, corner, arm, so the pen joins it at the corner instead
// of leaving two loose ends. l should not exceed half of the shorter side, or the arms overlap;
// drawBox keeps to that.
QPainterPath rulerCornerPath(const QRectF& r, double l)
{
    QPainterPath path;
    const auto bracket = [&path](QPointF a, QPointF b, QPointF c) {
        path.moveTo(a);
        path.lineTo(b);
        path.lineTo(c);
    };
    bracket({r.left(), r.top() + l}, r.topLeft(), {r.left() + l, r.top()});
    bracket({r.right() - l, r.top()}, {r.right(), r.top()}, {r.right(), r.top() + l});
    bracket({r.left(), r.bottom() - l}, {r.left(), r.bottom()}, {r.left() + l, r.bottom()});
    bracket({r.right() - l, r.bottom()}, {r.right(), r.bottom()}, {r.right(), r.bottom() - l});
    return path;
}

} // namespace vq::inspection
