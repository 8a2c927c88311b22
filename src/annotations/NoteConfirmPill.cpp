/*
 * A two-part button for a note: one segment confirms, the other cancels while editing or deletes
 * otherwise. Mouse events are turned into a segment by the layout's hit test and kept as the
 * hovered and pressed segments, which drawFace reads to choose its colours. A signal goes out only
 * on release, and the owner acts on it. Painting and hit testing both take their geometry from
 * layout(), so what is drawn and what is clicked stay in step.
 */
#include "annotations/NoteConfirmPill.h"

#include "foundation/Localized.h"
#include "skin/RoundedRectPath.h"
#include "skin/StyledText.h"
#include "skin/TruncatedLine.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vq::annotations {

namespace {

QPainterPath capsule(const QRectF& r)
{
    QPainterPath path;
    path.addRoundedRect(r, r.height() / 2, r.height() / 2);
    return path;
}

// The points are fractions of the box: in a 10 x 10 box at the origin the tick runs (1.2, 5.5),
// (4, 8.2), (9, 2). The round caps reach half the pen width further.
void drawCheck(QPainter& painter, const QRectF& box, const QColor& colour, double width)
{
    QPainterPath check;
    check.moveTo(box.left() + 0.12 * box.width(), box.top() + 0.55 * box.height());
    check.lineTo(box.left() + 0.40 * box.width(), box.top() + 0.82 * box.height());
    check.lineTo(box.left() + 0.90 * box.width(), box.top() + 0.20 * box.height());
    painter.strokePath(check, QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

// Both strokes are in one path, so a translucent colour is not laid down twice where they cross.
void drawCross(QPainter& painter, const QRectF& box, const QColor& colour, double width)
{
    QPainterPath cross;
    cross.moveTo(box.topLeft());
    cross.lineTo(box.bottomRight());
    cross.moveTo(box.topRight());
    cross.lineTo(box.bottomLeft());
    painter.strokePath(cross, QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

} // namespace

NoteConfirmPill::NoteConfirmPill(QWidget* parent)
    : QWidget(parent), m_label(foundation::localized(QStringLiteral("确定")))
{
    // The face is translucent, so Qt must not fill the background beneath it first.
    setAttribute(Qt::WA_NoSystemBackground);
    // Without tracking, move events would come only while a button is held and hovering would not
    // show.
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    setObjectName(QStringLiteral("vorquell-note-confirm"));
    updateTexts();
    hide();
}

void NoteConfirmPill::setLabel(const QString& label)
{
    if (label == m_label) {
        return;
    }
    m_label = label;
    updateTexts();
    update();
}

// Changes what the secondary segment shows and what the tooltip says; the signal it sends is the
// same in both modes, so the receiver must know the mode.
void NoteConfirmPill::setEditingMode(bool editing)
{
    if (editing == m_editing) {
        return;
    }
    m_editing = editing;
    updateTexts();
    update();
}

QString NoteConfirmPill::accessibilityText() const
{
    return m_label + QStringLiteral(" · ")
        + (m_editing ? foundation::localized(QStringLiteral("取消"))
                     : foundation::localized(QStringLiteral("删除注释")));
}

// Has to run after each change of label or mode, since the accessible name and tooltip are stored
// copies.
void NoteConfirmPill::updateTexts()
{
    setAccessibleName(accessibilityText());
    setToolTip(accessibilityText());
}

// A reference that is not finite counts as 0. The scale is stored even when the step is too small
// to repaint: from 1.000 to 1.004 nothing is redrawn, from 1.00 to 1.01 it is.
void NoteConfirmPill::updateScale(double reference, double availableWidth, double availableHeight)
{
    const double next = NoteConfirmPillLayout::scaleFor(std::isfinite(reference) ? reference : 0, availableWidth,
                                                        availableHeight, m_scale);
    if (std::abs(next - m_scale) > 0.005) {
        update();
    }
    m_scale = next;
}

// Forgetting the press as well means that a release arriving afterwards sends no signal.
void NoteConfirmPill::clearSegmentHighlight()
{
    const bool was = m_hovered != Segment::none || m_pressed != Segment::none;
    m_hovered = Segment::none;
    m_pressed = Segment::none;
    if (was) {
        update();
    }
}

// Moves arrive far more often than the segment changes, so only a change repaints.
void NoteConfirmPill::setHovered(Segment segment)
{
    if (segment != m_hovered) {
        m_hovered = segment;
        update();
    }
}

void NoteConfirmPill::setPressed(Segment segment)
{
    if (segment != m_pressed) {
        m_pressed = segment;
        update();
    }
}

// A press only marks the segment. Hover is set too, as a press may come without a move before it.
// Accepting the event keeps it from the parent widget.
void NoteConfirmPill::mousePressEvent(QMouseEvent* event)
{
    const Segment at = layout().segmentAt(event->position(), size());
    setHovered(at);
    setPressed(at);
    event->accept();
}

// The pressed segment is left alone, so dragging off it and back before letting go still counts as
// a click.
void NoteConfirmPill::mouseMoveEvent(QMouseEvent* event)
{
    setHovered(layout().segmentAt(event->position(), size()));
    event->accept();
}

void NoteConfirmPill::mouseReleaseEvent(QMouseEvent* event)
{
    // Read before setPressed clears it, since the comparison below needs it. Pressing on confirm
    // and releasing on the secondary segment sends nothing.
    const Segment pressed = m_pressed;
    setPressed(Segment::none);
    const Segment at = layout().segmentAt(event->position(), size());
    setHovered(at);
    event->accept();
    if (pressed == Segment::none || pressed != at) {
        return;
    }
    if (at == Segment::confirm) {
        // The signals come last, with the state already reset and no member used afterwards, so a
        // receiver may hide the pill or change its mode.
        Q_EMIT confirmed();
    } else if (at == Segment::secondary) {
        Q_EMIT secondaryChosen();
    }
}

void NoteConfirmPill::leaveEvent(QEvent* event)
{
    clearSegmentHighlight();
    QWidget::leaveEvent(event);
}

void NoteConfirmPill::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    drawFace(painter);
}

// Paints from back to front: body, gloss, rim and dark outline, then the confirm segment with its
// icon and label, then the secondary segment. The painter's state is restored at the end.
void NoteConfirmPill::drawFace(QPainter& painter) const
{
    const NoteConfirmPillLayout l = layout();
    const double s = m_scale;
    const QRectF R(QPointF(0, 0), QSizeF(size()));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);

    const QPainterPath body = capsule(R);
    painter.fillPath(body, QColor(20, 22, 28, int(0.62 * 255)));
    QLinearGradient gloss(R.topLeft(), R.bottomLeft());
    gloss.setColorAt(0, QColor::fromRgbF(1, 1, 1, 0.14f));
    gloss.setColorAt(0.45, QColor::fromRgbF(1, 1, 1, 0.03f));
    gloss.setColorAt(1, Qt::transparent);
    painter.fillPath(body, gloss);
    // The rim's thickness follows the scale within limits: 0.85 at scale 1, 1.25 at scale 2. Its
    // inset of 0.95 t exceeds half the pen, leaving room for the outline outside it.
    const double t = std::clamp(0.85 * s, 0.75, 1.25);
    const QRectF rimRect = R.adjusted(0.95 * t, 0.95 * t, -0.95 * t, -0.95 * t);
    QLinearGradient rim(R.topLeft(), R.bottomLeft());
    rim.setColorAt(0, QColor::fromRgbF(1, 1, 1, 0.30f));
    rim.setColorAt(1, QColor::fromRgbF(1, 1, 1, 0.08f));
    painter.strokePath(skin::continuousRoundedRectPath(rimRect, std::max(rimRect.height() / 2, 1.0)),
                       QPen(QBrush(rim), t));
    // Half of the 0.7 pen, so the stroke's outer side just touches the widget's edge and is not
    // clipped.
    const QRectF outline = R.adjusted(0.35, 0.35, -0.35, -0.35);
    painter.strokePath(skin::continuousRoundedRectPath(outline, std::max(R.height() / 2 - 0.35, 1.0)),
                       QPen(QColor::fromRgbF(0, 0, 0, 0.32f), 0.7));

    // The confirm segment.
    const QRectF C = l.confirmRect(R.size());
    const bool pressedConfirm = m_pressed == Segment::confirm;
    const bool hoveredConfirm = m_hovered == Segment::confirm;
    const QPainterPath confirm = capsule(C);
    // The segment's drop shadow, offset downwards.
    painter.fillPath(confirm.translated(0, std::max(0.9 * s, 0.5)),
                     QColor::fromRgbF(0, 0, 0, pressedConfirm ? 0.12f : 0.24f));
    painter.fillPath(confirm,
                     pressedConfirm ? QColor(222, 226, 234, int(0.97 * 255)) : QColor::fromRgbF(1, 1, 1, 0.98f));
    // A pressed segment stays flat grey; otherwise a gradient goes over the white fill, lighter
    // when hovered.
    if (!pressedConfirm) {
        QLinearGradient face(C.topLeft(), C.bottomLeft());
        face.setColorAt(0, QColor::fromRgbF(1, 1, 1, hoveredConfirm ? 1.0f : 0.99f));
        face.setColorAt(
            1, hoveredConfirm ? QColor(244, 247, 252, int(0.98 * 255)) : QColor(235, 239, 246, int(0.96 * 255)));
        painter.fillPath(confirm, face);
    }
    painter.strokePath(
        skin::continuousRoundedRectPath(C.adjusted(0.5, 0.5, -0.5, -0.5), std::max(C.height() / 2 - 0.5, 1.0)),
        QPen(QColor::fromRgbF(1, 1, 1, pressedConfirm ? 0.35f : 0.85f), 0.65));
    const QColor ink(20, 22, 28);
    const double icon = l.checkSize();
    const QFont labelFont = l.labelFont();
    const double labelWidth = measureTextWidth(m_label, labelFont);
    // Centres icon, gap and label as one block. With an icon of 12, scale 1, a label of 24 and a
    // segment 60 wide, the block is 40.5 and the offset 9.75, rounded to 10.
    const double x0 = C.left() + std::round((C.width() - (icon + 4.5 * s + labelWidth)) / 2);
    drawCheck(painter, QRectF(x0, C.center().y() - icon / 2, icon, icon), ink, std::max(1.6 * s, 1.2));
    // The 2 extra units give the label slack, so a small measuring difference does not truncate
    // it.
    const QRectF labelRect(x0 + icon + 4.5 * s, C.top(), labelWidth + 2, C.height());
    if (!m_label.isEmpty() && !labelRect.isEmpty()) {
        skin::drawTruncatedLine(painter, skin::StyledText(m_label, labelFont, ink), Qt::AlignLeft, labelRect);
    }

    // The secondary segment.
    const QRectF S = l.secondaryRect(R.size());
    const bool pressedSecondary = m_pressed == Segment::secondary;
    // A held press keeps the segment lit even when the pointer has moved off it. At rest only its
    // text or cross is drawn, without a fill.
    const bool active = pressedSecondary || m_hovered == Segment::secondary;
    if (active && !S.isEmpty()) {
        const QPainterPath secondary = capsule(S);
        if (m_editing) {
            painter.fillPath(secondary, QColor::fromRgbF(1, 1, 1, pressedSecondary ? 0.18f : 0.11f));
        } else {
            painter.fillPath(secondary, QColor(238, 92, 86, int((pressedSecondary ? 0.30 : 0.20) * 255)));
        }
        painter.strokePath(
            skin::continuousRoundedRectPath(S.adjusted(0.45, 0.45, -0.45, -0.45), std::max(S.height() / 2 - 0.45, 1.0)),
            QPen(m_editing ? QColor::fromRgbF(1, 1, 1, 0.14f) : QColor(255, 126, 120, int(0.28 * 255)), 0.65));
    }
    if (S.width() > 0 && S.height() > 0) {
        if (m_editing) {
            const QColor text = QColor::fromRgbF(1, 1, 1, active ? 0.98f : 0.78f);
            skin::drawTruncatedLine(
                painter, skin::StyledText(foundation::localized(QStringLiteral("取消")), l.cancelFont(), text),
                Qt::AlignCenter, S.translated(-0.5 * s, 0));
        } else {
            // The cross fills its box from corner to corner, so the box is reduced: a crossSize of
            // 10 gives 7.2, centred in the segment.
            const double c = l.crossSize() * 0.72;
            const QColor colour = active ? QColor(255, 134, 128) : QColor::fromRgbF(1, 1, 1, 0.74f);
            drawCross(painter, QRectF(S.center().x() - c / 2, S.center().y() - c / 2, c, c), colour,
                      std::max(1.4 * s, 1.1));
        }
    }
    painter.restore();
}

} // namespace vq::annotations
