/*
 * Paints the rings and glows around the paste and manage buttons, and hosts them in a widget that
 * lets the mouse through and also paints the overhang of other views. drawEffectsLayer() chooses
 * what to draw from the values alone, and paintBounds() must enclose all of it, because
 * setValues() repaints only the old and new bounds. carry() ties an Overhang to the widget, so
 * that overhangChanged() ends in overhangMoved(), which repaints the area left and the area
 * entered. The widget shows itself only while effects are on or a carried area is not empty.
 */
#include "shelf/views/EffectsLayer.h"

#include "foundation/Weakly.h"
#include "shelf/views/ShelfPaint.h"
#include "skin/Palette.h"

#include <QPainter>
#include <QPainterPathStroker>
#include <QRadialGradient>

#include <cmath>

namespace vq::shelf {
namespace {

// Wraps into 0 up to 1 for negative values too: -0.25 gives 0.75.
double fraction(double value)
{
    return value - std::floor(value);
}

QPainterPath circle(QPointF centre, double radius)
{
    QPainterPath path;
    path.addEllipse(centre, radius, radius);
    return path;
}

QRectF squareAround(QPointF centre, double radius, double margin)
{
    return QRectF(centre - QPointF(radius, radius), QSizeF(2 * radius, 2 * radius))
        .adjusted(-margin, -margin, margin, margin);
}

void gradientRing(QPainter& painter, QPointF centre, double radius, double width, double alpha, double angle)
{
    // The gradient's box reaches 2 + width beyond the radius, so the stroke's outer edge, width /
    // 2 out, stays inside it.
    fillStrokeWithGradient(painter, circle(centre, radius), width, squareAround(centre, radius, 2 + width), angle,
                           warmActionGradient(alpha));
}

// Start and duration are in seconds, grow is how many points the ring travels outwards, and peak
// is its alpha at the start, fading to 0 by the end.
struct RingTiming {
    double start;
    double duration;
    double grow;
    double peak;
};

// 60 short overlapping arcs in the action ring's colours, turned by rotation radians.
void rainbowRing(QPainter& painter, QPointF centre, double radius, double width, double alpha, double rotation)
{
    const QRectF box(centre - QPointF(radius, radius), QSizeF(2 * radius, 2 * radius));
    const QList<QColor>& colours = skin::actionRingColors();
    for (int i = 0; i < 60; ++i) {
        const double start = i * 6 + rotation * 180 / M_PI;
        QPainterPath arc;
        arc.arcMoveTo(box, -start);
        // Qt counts angles counter-clockwise, so the negative values run the colours clockwise:
        // without rotation, arc 15 starts at the bottom with the colour at 0.25. The extra 1.08
        // degrees overlap the next arc and hide the seams.
        arc.arcTo(box, -start, -(6 + 1.08));
        painter.setPen(QPen(foundation::withAlphaScaled(ringColorAt(colours, i / 60.0), alpha), width, Qt::SolidLine,
                            Qt::RoundCap));
        painter.drawPath(arc);
    }
}

void drawDragOver(QPainter& painter, const EffectsLayerValues& v, double r)
{
    const double d = v.plusDrag;
    const QColor warm = v.dark ? srgb(245, 168, 92) : srgb(232, 114, 66);
    const double inner = std::max(0.55 * r, 1.0);
    const double outer = r + 3.4 * d + 3.5;
    QRadialGradient glow(v.plusCenter, outer);
    glow.setColorAt(inner / outer, foundation::withAlphaScaled(warm, (v.dark ? 0.24 : 0.16) * d));
    glow.setColorAt(1, foundation::withAlphaScaled(warm, 0));
    glow.setColorAt(0, Qt::transparent);
    // A transparent stop just before the inner one gives the glow a hard inner edge instead of a
    // slow blend from the centre. With r = 12 and full drag it starts at 6.6 and fades out at
    // 18.9.
    glow.setColorAt(std::max(inner / outer - 0.0001, 0.0), Qt::transparent);
    painter.fillPath(circle(v.plusCenter, outer), QBrush(glow));

    const double p = fraction(0.28 * v.plusPhase);
    for (int j = 0; j < 2; ++j) {
        // The two shimmer rings run half a cycle apart, so one is spreading while the other fades.
        // Each travels from r + 1.2 to r + 7.6, and its alpha rises over the first quarter and is
        // back at 0 by the end.
        const double u = fraction(p + 0.5 * j);
        const double theta = std::fmod(48 * v.plusPhase + 90 * j, 360.0);
        const double w = std::max(1.55 - 0.65 * u, 0.75);
        const double radius = r + 1.2 + 6.4 * (1 - (1 - u) * (1 - u));
        const double a = (1 - u) * (1 - u) * std::min(4 * u, 1.0) * 0.74 * d;
        if (w > 0.1 && radius > 0.5 && a > 0.005) {
            gradientRing(painter, v.plusCenter, radius, w, a, theta);
        }
    }

    const double rim = r + 1.45;
    const double a = (0.8 + 0.18 * std::abs(std::sin(1.8 * v.plusPhase))) * d;
    const double theta = std::fmod(72 * v.plusPhase, 360.0);
    if (rim > 0.5 && a > 0.005) {
        QPainterPathStroker dashes;
        dashes.setWidth(1.75);
        dashes.setCapStyle(Qt::RoundCap);
        dashes.setJoinStyle(Qt::RoundJoin);
        // Dash lengths are in units of the stroke width; the dashes travel with the angle.
        dashes.setDashPattern({4.2 / 1.75, 3.0 / 1.75});
        // Turns the angle into arc length along the rim, then into stroke widths. With r = 12 the
        // rim is 13.45, so 90 degrees is about 21.1 pt or 12.1 units.
        dashes.setDashOffset((M_PI * theta / 180 * rim) / 1.75);
        const QPainterPath dashed = dashes.createStroke(circle(v.plusCenter, rim));
        painter.fillPath(
            dashed, QBrush(skin::angledGradient(squareAround(v.plusCenter, rim, 3.75), theta, warmActionGradient(a))));
    }
}

void drawLanding(QPainter& painter, const EffectsLayerValues& v, double r, double e)
{
    // The second ring ends at 0.70 s, inside the 0.72 s that drawEffectsLayer() allows; a longer
    // one would be cut off.
    static const RingTiming rings[] = {{0, 0.58, 8.2, 0.86}, {0.14, 0.56, 6.2, 0.54}};
    for (const RingTiming& ring : rings) {
        const double q = (e - ring.start) / ring.duration;
        if (q < 0 || q > 1) {
            continue;
        }
        // Cubic ease-out: halfway through its time the first ring has already covered 7.2 of its
        // 8.2 pt, while its alpha is down to a quarter of the peak.
        const double radius = r + ring.grow * (1 - std::pow(1 - q, 3));
        const double width = 1.9 - 1.05 * q;
        const double alpha = ring.peak * (1 - q) * (1 - q);
        if (width > 0.1 && radius > 0.5 && alpha > 0.005) {
            gradientRing(painter, v.plusCenter, radius, width, alpha, std::fmod(110 * q + 32, 360.0));
        }
    }
}

void drawEcho(QPainter& painter, const EffectsLayerValues& v, double t)
{
    static const RingTiming rings[] = {{0, 0.78, 10, 0.82}, {0.24, 0.88, 8, 0.5}};
    const double rm = v.manageBaseRadius * v.manageScale;
    for (const RingTiming& ring : rings) {
        const double q = (t - ring.start) / ring.duration;
        if (q < 0 || q > 1) {
            continue;
        }
        const double radius = rm + ring.grow * (1 - std::pow(1 - q, 3));
        const double alpha = ring.peak * (1 - q) * (1 - q);
        const double width = 1.55 - 0.9 * q;
        if (width > 0.1 && radius > 0.5 && alpha > 0.005) {
            // 1.85 radians per second is also the engine's rate for manageUndoRotation, so the
            // ring's colours turn along with it, plus 1.4 radians over the ring's life.
            rainbowRing(painter, v.manageCenter, radius, width, alpha, 1.4 * q + 1.85 * v.manageUndoElapsed);
        }
    }
}

} // namespace

void drawEffectsLayer(QPainter& painter, const EffectsLayerValues& v)
{
    if (!v.showsSomething()) {
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const double r = v.plusBaseRadius * v.plusScale;
    if (v.plusDrag > 0.06) {
        drawDragOver(painter, v, r);
    }
    // The ages are checked again because ShelfEffectsEngine::current() can pass one that is past
    // its end.
    if (v.plusLandElapsed && *v.plusLandElapsed >= 0 && *v.plusLandElapsed < 0.72) {
        drawLanding(painter, v, r, *v.plusLandElapsed);
    }
    if (v.manageEchoElapsed && *v.manageEchoElapsed >= 0 && *v.manageEchoElapsed < 1.15) {
        drawEcho(painter, v, *v.manageEchoElapsed);
    }
    painter.restore();
}

QRectF EffectsLayerValues::paintBounds() const
{
    if (!showsSomething()) {
        return {};
    }
    // The widest reach: the landing ring (8.2 pt) and the shimmer (7.6 pt) around the paste
    // button, the echo (10 pt) around the manage button, each with its line and a margin.
    const double plus = plusBaseRadius * plusScale + 12;
    // These reaches follow the radii and growths in the drawing functions above; a ring made
    // larger there needs more room here, or its edge will not be repainted.
    const double manage = manageBaseRadius * manageScale + 13;
    QRectF bounds = QRectF(plusCenter - QPointF(plus, plus), QSizeF(2 * plus, 2 * plus));
    if (manageEchoElapsed) {
        bounds = bounds.united(QRectF(manageCenter - QPointF(manage, manage), QSizeF(2 * manage, 2 * manage)));
    }
    return bounds;
}

QRectF Overhang::swollen(const QRectF& bounds, double scale)
{
    // A view that is not enlarged has no overhang. A 20 by 20 view at scale 1.1 gives 22 by 22
    // about the same centre, then 24 by 24 with the margin.
    if (scale <= 1) {
        return {};
    }
    const QSizeF grown = bounds.size() * scale;
    // A point more for the antialiased edge.
    return QRectF(bounds.center() - QPointF(grown.width() / 2, grown.height() / 2), grown).adjusted(-1, -1, 1, 1);
}

void Overhang::overhangChanged() const
{
    // No carrier is set before carry(), nor after the layer is destroyed.
    if (m_carrier) {
        m_carrier();
    }
}

ShelfActionFXView::ShelfActionFXView(QWidget* parent) : skin::FlippedView(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

ShelfActionFXView::~ShelfActionFXView()
{
    for (const Carried& carried : std::as_const(m_carried)) {
        // The overhang is followed only while its view is set, here as in carriedArea() and
        // paintEvent(), so it has to live as long as the view.
        if (carried.view) {
            carried.overhang->m_carrier = nullptr;
        }
    }
}

void ShelfActionFXView::setValues(const EffectsLayerValues& next, bool hidden)
{
    // Taken before the values are replaced, since the old drawing has to be erased as well.
    const QRectF before = m_effectsHidden ? QRectF() : m_values.paintBounds();
    m_values = next;
    m_effectsHidden = hidden;
    const QRectF after = hidden ? QRectF() : m_values.paintBounds();
    refreshVisibility();
    if (isVisible()) {
        update(before.united(after).toAlignedRect());
    }
}

void ShelfActionFXView::carry(QWidget* view, Overhang* overhang)
{
    m_carried.append({view, overhang, {}});
    const qsizetype index = m_carried.size() - 1;
    // The callback finds its entry by index, so entries must not be removed or reordered. The area
    // stays empty until the overhang first reports a change.
    overhang->m_carrier = foundation::weakly(*this, [index](ShelfActionFXView& layer) { layer.overhangMoved(index); });
}

QRectF ShelfActionFXView::carriedArea(const Carried& carried) const
{
    if (!carried.view || !carried.view->isVisibleTo(parentWidget())) {
        return {};
    }
    const QRectF own = carried.overhang->overhangRect();
    if (own.isEmpty()) {
        return {};
    }
    // mapTo() needs an ancestor as its target, so both positions go through the shared window to
    // get the offset between the two widgets.
    const QPoint offset = carried.view->mapTo(window(), QPoint()) - mapTo(window(), QPoint());
    return own.translated(offset);
}

void ShelfActionFXView::overhangMoved(qsizetype index)
{
    Carried& carried = m_carried[index];
    const QRectF before = carried.area;
    carried.area = carriedArea(carried);
    refreshVisibility();
    if (isVisible()) {
        update(before.united(carried.area).toAlignedRect().adjusted(-1, -1, 1, 1));
    }
}

void ShelfActionFXView::refreshVisibility()
{
    bool shows = !m_effectsHidden;
    for (const Carried& carried : std::as_const(m_carried)) {
        // Relies on the stored areas, which change only in overhangMoved().
        shows = shows || !carried.area.isEmpty();
    }
    setVisible(shows);
}

void ShelfActionFXView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!m_effectsHidden) {
        drawEffectsLayer(painter, m_values);
    }
    for (const Carried& carried : std::as_const(m_carried)) {
        // Visibility is asked again because a view may have been hidden since its area was stored.
        if (carried.area.isEmpty() || !carried.view || !carried.view->isVisibleTo(parentWidget())) {
            continue;
        }
        painter.save();
        // Lets paintOverhang() draw in its own view's coordinates.
        painter.translate(carried.view->mapTo(window(), QPoint()) - mapTo(window(), QPoint()));
        carried.overhang->paintOverhang(painter);
        painter.restore();
    }
}

} // namespace vq::shelf
