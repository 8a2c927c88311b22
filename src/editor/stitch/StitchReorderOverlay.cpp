/*
 * Painting of the hover ring and the drag feedback over the canvas in stitch mode. The setters
 * only store state and request a repaint; painting then maps image-pixel frames to the widget
 * through the transform callback, asked afresh each time so that the marks follow the canvas view.
 * A valid dragged index takes precedence over the hovered one. Both indices refer to the current
 * frame list, so they are checked against its size before use.
 */
#include "editor/stitch/StitchReorderOverlay.h"

#include "skin/AngledGradient.h"
#include "skin/Fonts.h"
#include "skin/Palette.h"
#include "skin/RoundedRectPath.h"

#include <QPainter>
#include <QPainterPathStroker>

#include <cmath>

namespace vq::editor {

namespace {

QColor white(double alpha)
{
    QColor c(Qt::white);
    c.setAlphaF(float(alpha));
    return c;
}

QColor rgb(int r, int g, int b, double alpha = 1)
{
    QColor c(r, g, b);
    c.setAlphaF(float(alpha));
    return c;
}

void drawNumber(QPainter& painter, const QRectF& rect, int number, double points, QFont::Weight weight,
                const QColor& ink)
{
    QFont font = skin::interfaceFont(points, weight);
    // The hint only helps font matching when the requested family is not available.
    font.setStyleHint(QFont::Monospace);
    painter.setFont(font);
    painter.setPen(ink);
    painter.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, QString::number(number));
}

void drawShadowedCircle(QPainter& painter, const QRectF& circle, const QColor& fill, const QColor& shadow, double dy)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(shadow);
    // The shadow is a flat circle half a unit larger all round and moved down by dy, without blur.
    // It has to be drawn before the fill, which covers all but its lower rim.
    painter.drawEllipse(circle.translated(0, dy).adjusted(-0.5, -0.5, 0.5, 0.5));
    painter.setBrush(fill);
    painter.drawEllipse(circle);
}

} // namespace

StitchReorderOverlay::StitchReorderOverlay(QWidget* canvas) : QWidget(canvas)
{
    // Mouse events pass through to the canvas below, and the two background attributes leave its
    // picture visible wherever nothing is drawn here.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    setObjectName(QStringLiteral("vorquell-stitch-overlay"));
    // Starts hidden to agree with m_active being false; setActive returns early on an equal value,
    // so the two must not start out different.
    hide();
}

void StitchReorderOverlay::setActive(bool active)
{
    if (m_active == active) {
        return;
    }
    m_active = active;
    setVisible(active);
    // Hover and drag are dropped so that the next activation does not begin with old marks. The
    // frames and the direction are kept.
    if (!active) {
        m_hovered.reset();
        clearDrag();
    }
    update();
}

void StitchReorderOverlay::setDirection(stitching::Direction direction)
{
    if (m_direction != direction) {
        m_direction = direction;
        update();
    }
}

void StitchReorderOverlay::setItemFrames(const QList<QRectF>& frames)
{
    if (m_frames != frames) {
        m_frames = frames;
        update();
    }
}

void StitchReorderOverlay::setHoveredIndex(std::optional<int> index)
{
    if (m_hovered != index) {
        m_hovered = index;
        update();
    }
}

void StitchReorderOverlay::setDrag(std::optional<int> origin, std::optional<int> dragging, const QImage& image,
                                   const QRectF& floating)
{
    // The four values describe one moment of the drag and are replaced together, so a repaint
    // cannot combine a new index with an old image or position.
    m_origin = origin;
    m_dragging = dragging;
    m_draggedImage = image;
    m_floating = floating;
    update();
}

void StitchReorderOverlay::clearDrag()
{
    // m_floating need not be tested: it is drawn only along with an image and a dragged index, and
    // both are absent here.
    if (!m_origin && !m_dragging && m_draggedImage.isNull()) {
        return;
    }
    m_origin.reset();
    m_dragging.reset();
    m_draggedImage = QImage();
    m_floating = QRectF();
    update();
}

void StitchReorderOverlay::paintEvent(QPaintEvent*)
{
    // The callback has to be set before it is called below, as calling an empty std::function
    // throws.
    if (!m_active || m_frames.isEmpty() || !m_imageToView) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // An index beyond the current frames is not drawn as a drag; painting then falls through to
    // the hover mark.
    if (m_dragging && *m_dragging >= 0 && *m_dragging < m_frames.size()) {
        drawDrag(painter, *m_dragging);
        return;
    }
    if (!m_hovered || *m_hovered < 0 || *m_hovered >= m_frames.size()) {
        return;
    }
    const QRectF r = m_imageToView().mapRect(m_frames[*m_hovered]);
    // The limit applies to the size on screen, so an item can lose its ring when the view is
    // zoomed out.
    if (!r.intersects(QRectF(rect())) || r.width() <= 20 || r.height() <= 20) {
        return;
    }
    drawHover(painter, r, *m_hovered);
}

void StitchReorderOverlay::drawHover(QPainter& painter, const QRectF& r, int index) const
{
    // The ring: a band of the brand gradient, and a fine white line inside it.
    QPainterPathStroker stroker;
    stroker.setWidth(1.8);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    // The centre line lies 1 unit inside r and the band is 1.8 wide, so it covers 0.1 to 1.9 units
    // inside the edge and does not spill onto a neighbouring item.
    const QPainterPath band = stroker.createStroke(skin::continuousRoundedRectPath(r.adjusted(1, 1, -1, -1), 6.5));
    painter.fillPath(band, skin::angledGradient(r, 325, skin::brandGradient(0.88)));
    painter.setPen(QPen(white(0.72), 0.85));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(skin::continuousRoundedRectPath(r.adjusted(2.2, 2.2, -2.2, -2.2), 5.5));
    // The number badge.
    if (r.width() < 36 || r.height() < 36) {
        return;
    }
    const QRectF bounds(rect());
    // The badge sits 9 units inside the item's corner but at least 8 inside the overlay, so it
    // stays in view when that corner is scrolled off: a left edge at -100 puts it at x = 8.
    const QRectF circle(std::max(r.left() + 9, bounds.left() + 8), std::max(r.top() + 9, bounds.top() + 8), 22, 22);
    drawShadowedCircle(painter, circle, skin::paletteBlue(), rgb(48, 88, 225, 0.34), 1.2);
    QPainterPath disc;
    disc.addEllipse(circle);
    painter.fillPath(disc, skin::angledGradient(circle, 322, skin::tealBlueVioletGradient(0.98)));
    painter.setPen(QPen(rgb(0, 0, 0, 0.14), 0.6));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(circle.adjusted(-0.35, -0.35, 0.35, 0.35));
    painter.setPen(QPen(white(0.95), 1.3));
    painter.drawEllipse(circle.adjusted(0.75, 0.75, -0.75, -0.75));
    // Numbers count from 1, and two digits get a smaller size to fit the same circle: index 9 is
    // drawn as 10 at size 10.
    drawNumber(painter, circle, index + 1, index + 1 >= 10 ? 10 : 11.2, QFont::Bold, Qt::white);
}

void StitchReorderOverlay::drawDrag(QPainter& painter, int k) const
{
    const QTransform toView = m_imageToView();
    const QRectF bounds(rect());
    // The other items' numbers, by their current place.
    for (int i = 0; i < m_frames.size(); ++i) {
        // The held item is left out because its number is drawn in the slot below.
        if (i == k) {
            continue;
        }
        const QRectF r = toView.mapRect(m_frames[i]);
        if (!r.intersects(bounds) || r.width() < 34 || r.height() < 34) {
            continue;
        }
        const QRectF chip(std::max(bounds.left() + 8, r.left() + 9), std::max(bounds.top() + 8, r.top() + 9), 20, 20);
        drawShadowedCircle(painter, chip, rgb(20, 24, 34, 0.78), rgb(0, 0, 0, 0.32), 1);
        painter.setPen(QPen(white(0.55), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(chip.adjusted(0.65, 0.65, -0.65, -0.65));
        drawNumber(painter, chip, i + 1, i + 1 >= 10 ? 9.5 : 10.5, QFont::Bold, white(0.92));
    }
    // The dashed slot where the held item lands.
    const QRectF slot = toView.mapRect(m_frames[k]).intersected(bounds);
    if (slot.width() > 2 && slot.height() > 2) {
        painter.fillPath(skin::continuousRoundedRectPath(slot, 6), rgb(14, 18, 26, 0.42));
        QPen dashes(skin::paletteAccentBlue(), 1.8);
        QColor accent = skin::paletteAccentBlue();
        accent.setAlphaF(0.92f);
        dashes.setColor(accent);
        // Qt measures dashes in pen widths; dividing by the width of 1.8 gives dashes of 5 units
        // and spaces of 4.
        dashes.setDashPattern({5 / 1.8, 4 / 1.8});
        painter.setPen(dashes);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(skin::continuousRoundedRectPath(slot.adjusted(1.2, 1.2, -1.2, -1.2), 5));
        if (slot.width() >= 52 && slot.height() >= 52) {
            const QRectF circle(slot.center() - QPointF(14, 14), QSizeF(28, 28));
            QColor fill = skin::paletteAccentBlue();
            fill.setAlphaF(0.22f);
            painter.setPen(Qt::NoPen);
            painter.setBrush(fill);
            painter.drawEllipse(circle);
            painter.setPen(QPen(white(0.45), 1.2));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(circle.adjusted(0.6, 0.6, -0.6, -0.6));
            drawNumber(painter, circle, k + 1, k + 1 >= 10 ? 11.5 : 13, QFont::Bold, white(0.88));
        }
    }
    if (m_draggedImage.isNull()) {
        return;
    }
    // The held image under the pointer, lifted.
    QRectF f = toView.mapRect(m_floating);
    // Grows the image by 1.2 % of its size on each side: a width of 500 gains 6 left and 6 right
    // and becomes 512.
    f.adjust(-f.width() * 0.012, -f.height() * 0.012, f.width() * 0.012, f.height() * 0.012);
    const QPainterPath plate = skin::continuousRoundedRectPath(f, 7);
    painter.fillPath(plate.translated(0, 4), rgb(0, 0, 0, 0.22));
    painter.fillPath(plate, Qt::white);
    // The clip and the opacity apply to the image alone. Without the restore, the outlines below
    // would be cut at the plate's edge and slightly faded.
    painter.save();
    painter.setClipPath(plate);
    painter.setOpacity(0.96);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(f, m_draggedImage);
    painter.restore();
    // Stays in force for each later drawPath, including the pill's outlines and the open arrow,
    // which a brush would fill.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(rgb(0, 0, 0, 0.16), 1));
    painter.drawPath(skin::continuousRoundedRectPath(f.adjusted(-0.5, -0.5, 0.5, 0.5), 7.5));
    painter.setPen(QPen(white(0.95), 2));
    painter.drawPath(plate);
    if (f.width() < 80 || f.height() < 40) {
        return;
    }
    // The pill: where the item came from → where it would go.
    const int from = (m_origin && *m_origin >= 0 && *m_origin < m_frames.size() ? *m_origin : k) + 1;
    const int to = k + 1;
    const bool moved = from != to;
    const QFont fromFont = skin::interfaceFont(from < 10 ? 12 : 11, QFont::DemiBold);
    const QFont toFont = skin::interfaceFont(to < 10 ? 12.4 : 11.2, QFont::Black);
    const double fromW = std::max(std::ceil(QFontMetricsF(fromFont).horizontalAdvance(QString::number(from))), 10.0);
    const double toW = std::max(std::ceil(QFontMetricsF(toFont).horizontalAdvance(QString::number(to))) + 9, 19.0);
    // From left to right: margin, origin number, space, arrow, space, target plate, margin. With
    // the smallest widths, 10 and 19, this makes 64.5. The positions further down repeat these
    // distances, so a change here must be made there too.
    const double w = 9.5 + fromW + 5.5 + 11 + 5.5 + toW + 4;
    // The outer maximum wins when the overlay is too narrow for the pill, which then keeps its
    // left margin and runs over on the right.
    const double x = std::max(bounds.left() + 8, std::min(f.left() + 10, bounds.right() - w - 8));
    const double y = std::max(bounds.top() + 8, std::min(f.top() + 10, bounds.bottom() - 26 - 8));
    const QRectF pill(x, y, w, 26);
    // The radius is half the height of 26, giving round ends. The two outlines below change it by
    // their own offset, 13.35 outside and 12.25 inside, to stay parallel to this shape.
    const QPainterPath body = skin::continuousRoundedRectPath(pill, 13);
    painter.fillPath(body.translated(0, 2.2), rgb(38, 76, 218, 0.48));
    painter.fillPath(body, skin::paletteBlue());
    painter.fillPath(body, skin::angledGradient(pill, 322, skin::tealBlueVioletGradient(0.98)));
    painter.fillPath(body, skin::angledGradient(pill, 90, {{0, white(0.24)}, {1, white(0)}}));
    painter.setPen(QPen(rgb(0, 0, 0, 0.16), 0.6));
    painter.drawPath(skin::continuousRoundedRectPath(pill.adjusted(-0.35, -0.35, 0.35, 0.35), 13.35));
    painter.setPen(QPen(white(0.94), 1.3));
    painter.drawPath(skin::continuousRoundedRectPath(pill.adjusted(0.75, 0.75, -0.75, -0.75), 12.25));
    const QRectF fromRect(x + 9.5, y, fromW, 26);
    painter.setFont(fromFont);
    painter.setPen(white(moved ? 0.84 : 0.92));
    painter.drawText(fromRect, Qt::AlignCenter, QString::number(from));
    // For a pill at x = 0 with the smallest widths, the arrow runs from 25 to 36 and the plate
    // from 41.5 to 60.5, leaving the margin of 4.
    const double a = fromRect.right() + 5.5;
    const double b = a + 11;
    const double m = pill.center().y();
    QPainterPath arrow;
    arrow.moveTo(a + 0.5, m);
    arrow.lineTo(b - 0.8, m);
    arrow.moveTo(b - 4, m - 3.1);
    arrow.lineTo(b - 0.5, m);
    arrow.lineTo(b - 4, m + 3.1);
    painter.setPen(QPen(white(moved ? 0.96 : 0.62), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(arrow);
    const QRectF toRect(b + 5.5, m - 9.5, toW, 19);
    // A real move gets a nearly white plate with dark blue digits; an unchanged place gets a faint
    // plate with white digits.
    painter.fillPath(skin::continuousRoundedRectPath(toRect, 9.5), white(moved ? 0.97 : 0.18));
    painter.setFont(toFont);
    painter.setPen(moved ? rgb(36, 64, 196) : white(0.9));
    painter.drawText(toRect, Qt::AlignCenter, QString::number(to));
}

} // namespace vq::editor
