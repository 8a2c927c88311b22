/*
 * Paints the pixel ruler for the state its owner has set, choosing one of three pictures in a
 * fixed order: snapped box, drag, pointer crosshair. Geometry stays in view points, and lengths
 * are multiplied by scale only for the numbers shown. The box pictures fill a
 * RulerMeasurementDrawing and hand it to drawRulerMeasurement, after painting edge distances and
 * guides so that the measurement lies on top. Painting changes none of the overlay's fields.
 */
#include "inspection/PrecisionRulerOverlay.h"

#include "inspection/EdgeDistances.h"
#include "inspection/MeasurementText.h"
#include "inspection/RulerDrawing.h"
#include "inspection/RulerLabel.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace vq::inspection {

namespace {

const QColor kGuide(56, 216, 255);

QColor alpha(QColor c, double a)
{
    c.setAlphaF(float(a));
    return c;
}

} // namespace

// Snap mode wins even when there is no usable snapRect: nothing is drawn then, and a drag or
// pointer that is also set is not used as a fallback. The helpers dereference their optionals
// unchecked, so the tests here are what makes calling them valid.
void PrecisionRulerOverlay::draw(QPainter& p, QSizeF bounds) const
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (snapMode) {
        drawSnapped(p, bounds);
    } else if (dragStart && dragEnd) {
        drawDrag(p, bounds);
    } else if (pointer) {
        drawPointer(p, bounds);
    }
    p.restore();
}

void PrecisionRulerOverlay::drawSnapped(QPainter& p, QSizeF bounds) const
{
    if (!snapRect || snapRect->width() < 2 || snapRect->height() < 2) {
        return;
    }
    const QRectF r = *snapRect;
    const double pw = r.width() * scale;
    const double ph = r.height() * scale;
    // The gap labels also keep clear of the box's own labels.
    QList<QRectF> extended = avoidRects;
    // 64 here and 54 below are the sizes from which drawBox adds its width and height labels, so
    // room is reserved just for labels that will appear. Change them together.
    if (r.width() >= 64) {
        const QString text = QString::number(roundedPixels(pw)) + QStringLiteral(" px");
        const QPointF centre(r.center().x(), r.top() < 32 ? r.top() + 15 : r.top() - 14);
        extended.append(rulerLabelRect(text, RulerLabelSize::compact, centre, bounds));
    }
    if (r.height() >= 54) {
        const QString text = QString::number(roundedPixels(ph)) + QStringLiteral(" px");
        extended.append(rulerLabelRect(text, RulerLabelSize::compact, rulerHeightLabelCentre(r, bounds), bounds));
    }
    drawEdgeDistances(p, rulerPink(), true, extended, r, bounds, scale);
    RulerMeasurementDrawing ruler;
    ruler.primary = rulerPink();
    ruler.secondary = rulerLightPink();
    ruler.start = r.topLeft();
    ruler.end = r.bottomRight();
    ruler.width = pw;
    ruler.height = ph;
    ruler.distance = std::hypot(pw, ph);
    ruler.bounds = bounds;
    ruler.scale = scale;
    ruler.snapped = true;
    // Passes avoidRects, not extended: the latter holds the width label's own place above the box,
    // so the label would collide with itself and move inside.
    ruler.avoidRects = avoidRects;
    drawRulerMeasurement(p, ruler);
}

void PrecisionRulerOverlay::drawDrag(QPainter& p, QSizeF bounds) const
{
    // Absolute differences, so a drag up or to the left measures the same as one down or to the
    // right.
    const QPointF d(std::abs(dragEnd->x() - dragStart->x()), std::abs(dragEnd->y() - dragStart->y()));
    const double pw = d.x() * scale;
    const double ph = d.y() * scale;
    const QRectF r(QPointF(std::min(dragStart->x(), dragEnd->x()), std::min(dragStart->y(), dragEnd->y())),
                   QSizeF(d.x(), d.y()));
    // A drag thinner than 2 points either way has no box to measure gaps from;
    // drawRulerMeasurement shows it as a line segment.
    if (r.width() >= 2 && r.height() >= 2) {
        drawEdgeDistances(p, rulerLightBlue(), false, avoidRects, r, bounds, scale);
    }
    drawSnapGuides(p, bounds);
    RulerMeasurementDrawing ruler;
    ruler.primary = rulerBlue();
    ruler.secondary = rulerLightBlue();
    // The ends keep the drag's own order and corners, because the dashed diagonal is drawn between
    // them; a normalised rectangle would lose which diagonal was dragged.
    ruler.start = *dragStart;
    ruler.end = *dragEnd;
    ruler.width = pw;
    ruler.height = ph;
    // In pixels like width and height: a drag of 30 x 40 points at scale 2 gives 60, 80 and 100.
    ruler.distance = std::hypot(pw, ph);
    ruler.bounds = bounds;
    ruler.scale = scale;
    ruler.avoidRects = avoidRects;
    drawRulerMeasurement(p, ruler);
}

QString PrecisionRulerOverlay::pointerText() const
{
    if (!pointer) {
        return {};
    }
    return QStringLiteral("X %1  Y %2")
        .arg(roundedPixels(pointer->x() * scale))
        .arg(roundedPixels(pointer->y() * scale));
}

// Puts the label right of and below the pointer, flipping each axis on its own when room runs out.
// In a width of 800, x = 100 gives 152, but x = 750 gives 698, since 750 + 98 passes the edge.
QPointF PrecisionRulerOverlay::pointerLabelCentre(QPointF p, QSizeF bounds)
{
    return {bounds.width() > p.x() + 98 ? p.x() + 52 : p.x() - 52,
            bounds.height() > p.y() + 36 ? p.y() + 22 : p.y() - 22};
}

void PrecisionRulerOverlay::drawPointer(QPainter& p, QSizeF bounds) const
{
    const QPointF pt = *pointer;
    QPainterPath cross;
    cross.moveTo(0, pt.y());
    cross.lineTo(bounds.width(), pt.y());
    cross.moveTo(pt.x(), 0);
    cross.lineTo(pt.x(), bounds.height());
    p.setBrush(Qt::NoBrush);
    // A wider dark line goes under the dashes so that the crosshair shows on light content as
    // well.
    p.setPen(QPen(QColor(0, 0, 0, qRound(255 * 0.28)), 1.8));
    p.drawPath(cross);
    QPen dashed(alpha(rulerLightBlue(), 0.82), 0.75);
    // Qt counts dash lengths in pen widths, so dividing by the width gives 4 points on and 3 off.
    dashed.setDashPattern({4 / 0.75, 3 / 0.75});
    p.setPen(dashed);
    p.drawPath(cross);
    drawSnapGuides(p, bounds);
    drawRulerLabel(p, pointerText(), std::nullopt, RulerLabelSize::compact, pointerLabelCentre(pt, bounds), bounds);
}

void PrecisionRulerOverlay::drawSnapGuides(QPainter& p, QSizeF bounds) const
{
    if (!snapGuideX && !snapGuideY) {
        return;
    }
    QPainterPath lines;
    if (snapGuideX) {
        lines.moveTo(*snapGuideX, 0);
        lines.lineTo(*snapGuideX, bounds.height());
    }
    if (snapGuideY) {
        lines.moveTo(0, *snapGuideY);
        lines.lineTo(bounds.width(), *snapGuideY);
    }
    // Saves the painter itself because it is public and because drawDrag and drawPointer go on
    // painting after it.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(alpha(kGuide, 0.32), 2.6));
    p.drawPath(lines);
    p.setPen(QPen(alpha(kGuide, 0.95), 1.1));
    p.drawPath(lines);
    // The diamond marks the crossing point, which exists only when both axes are snapped.
    if (snapGuideX && snapGuideY) {
        const double x = *snapGuideX, y = *snapGuideY;
        QPainterPath diamond;
        diamond.moveTo(x, y - 4.5);
        diamond.lineTo(x + 4.5, y);
        diamond.lineTo(x, y + 4.5);
        diamond.lineTo(x - 4.5, y);
        diamond.closeSubpath();
        p.fillPath(diamond, Qt::white);
        p.setPen(QPen(kGuide, 1.4));
        p.drawPath(diamond);
    }
    p.restore();
}

} // namespace vq::inspection
