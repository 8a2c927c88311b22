/*
 * Draws how far a rectangle lies from the edges of its view, and works out the labels for those
 * gaps. Guides and extension lines are each collected into one path and stroked with a dash
 * pattern, then the labels go on top. Placing the labels is separate from painting them, so the
 * same label rectangles can be had without a painter. Coordinates stay in view units throughout;
 * only the label numbers are multiplied by the scale.
 */
#include "inspection/EdgeDistances.h"

#include "inspection/MeasurementText.h"
#include "inspection/RulerLabel.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace vq::inspection {

namespace {

void dashedStroke(QPainter& p, const QPainterPath& path, QColor colour, double alpha, double width, double on,
                  double off)
{
    colour.setAlphaF(float(alpha));
    QPen pen(colour, width);
    // QPen counts dashes in pen widths, hence the division: 3.5 at width 0.8 becomes 4.375 widths,
    // which is drawn 3.5 long again.
    pen.setDashPattern({on / width, off / width});
    p.setBrush(Qt::NoBrush);
    p.setPen(pen);
    p.drawPath(path);
}

} // namespace

QList<EdgeGapLabel> edgeGapLabels(const QRectF& r, QSizeF bounds, double scale, const QList<QRectF>& avoid)
{
    const double w = bounds.width(), h = bounds.height();
    const double s = std::max(scale, 1.0);
    struct Gap {
        double length;
        double threshold;
        QPointF centre;
    };
    // Each entry holds the gap's length, the least length that gets a label, and the label's
    // centre halfway across the gap. In a view 1000 wide, a right side at 800 gives a gap of 200
    // centred at 900. A rectangle reaching past the view has a negative gap there and so gets no
    // label.
    const Gap gaps[] = {
        {r.left(), 56, {r.left() / 2, r.center().y()}},
        {w - r.right(), 56, {r.right() + (w - r.right()) / 2, r.center().y()}},
        {r.top(), 56, {r.center().x(), r.top() / 2}},
        {h - r.bottom(), 62, {r.center().x(), r.bottom() + (h - r.bottom()) / 2}},
    };
    QList<EdgeGapLabel> labels;
    for (const Gap& gap : gaps) {
        if (gap.length < gap.threshold) {
            continue;
        }
        // The threshold was compared unscaled; only the text is in pixels, so a gap of 100 at
        // scale 1.5 reads 150.
        const QString text = QString::number(roundedPixels(s * gap.length));
        const QRectF pill = rulerLabelRect(text, RulerLabelSize::small, gap.centre, bounds);
        // Pills are checked against the avoid rectangles only, not against each other.
        const bool blocked = std::any_of(
            avoid.begin(), avoid.end(), [&pill](const QRectF& a) { return pill.intersects(a.adjusted(-6, -6, 6, 6)); });
        if (!blocked) {
            labels.append({text, pill});
        }
    }
    return labels;
}

void drawEdgeDistances(QPainter& p, const QColor& colour, bool showLabels, const QList<QRectF>& avoid, const QRectF& r,
                       QSizeF bounds, double scale)
{
    const double w = bounds.width(), h = bounds.height();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath guides;
    const auto segment = [](QPainterPath& path, QPointF a, QPointF b) {
        path.moveTo(a);
        path.lineTo(b);
    };
    // Gaps of 2 or less get no guide, and neither do negative ones.
    if (r.left() > 2) {
        segment(guides, {0, r.center().y()}, {r.left(), r.center().y()});
    }
    if (w - r.right() > 2) {
        segment(guides, {r.right(), r.center().y()}, {w, r.center().y()});
    }
    if (r.top() > 2) {
        segment(guides, {r.center().x(), 0}, {r.center().x(), r.top()});
    }
    if (h - r.bottom() > 2) {
        segment(guides, {r.center().x(), r.bottom()}, {r.center().x(), h});
    }
    dashedStroke(p, guides, colour, 0.55, 0.8, 3.5, 3.5);

    QPainterPath extensions;
    // The extensions need a gap above 12, more than the guides do, so a narrow gap shows its guide
    // alone.
    for (const double x : {r.left(), r.right()}) {
        if (r.top() > 12) {
            segment(extensions, {x, 0}, {x, r.top()});
        }
        if (h - r.bottom() > 12) {
            segment(extensions, {x, r.bottom()}, {x, h});
        }
    }
    for (const double y : {r.top(), r.bottom()}) {
        if (r.left() > 12) {
            segment(extensions, {0, y}, {r.left(), y});
        }
        if (w - r.right() > 12) {
            segment(extensions, {r.right(), y}, {w, y});
        }
    }
    dashedStroke(p, extensions, colour, 0.24, 0.6, 2.5, 4.5);

    if (showLabels) {
        for (const EdgeGapLabel& label : edgeGapLabels(r, bounds, scale, avoid)) {
            // Text, size and bounds must stay the same as in edgeGapLabels, or the drawn label may
            // no longer match the rectangle tested against avoid.
            drawRulerLabel(p, label.text, QColor::fromRgbF(0.1f, 0.11f, 0.14f, 0.8f), RulerLabelSize::small,
                           label.rect.center(), bounds);
        }
    }
    p.restore();
}

} // namespace vq::inspection
