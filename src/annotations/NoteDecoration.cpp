/*
 * Paints the selection marks of one note in image pixels and hosts them in a widget that lets the
 * mouse through. setState stores what to draw together with the image-to-view transform and
 * schedules a repaint; paintEvent applies that transform and hands over to the free drawing
 * function, which works with any painter set up in image pixels.
 */
#include "annotations/NoteDecoration.h"

#include "skin/RoundedRectPath.h"

#include <QPainter>

#include <algorithm>

namespace vq::annotations {

namespace {

// Paints three discs, a shadow, a white face and a coloured centre, with brushes only: the caller
// must have switched the pen off.
void drawHandle(QPainter& painter, QRectF r, bool hovered, double u, const QColor& centre)
{
    double shadowAlpha = 0.24;
    if (hovered) {
        // The growth is limited both ways: a 10 pixel handle with u = 1 grows by min(2.4, 1.25) =
        // 1.25 on each side.
        const double grow = std::min(0.24 * r.width(), 1.25 * u);
        r = r.adjusted(-grow, -grow, grow, grow);
        shadowAlpha = 0.34;
    }
    const double o = 0.95 * u;
    painter.setBrush(QColor::fromRgbF(0, 0, 0, float(shadowAlpha)));
    painter.drawEllipse(r.adjusted(-o, -o, o, o));
    painter.setBrush(QColor::fromRgbF(1, 1, 1, 0.98f));
    painter.drawEllipse(r);
    const double i = 0.25 * r.width();
    painter.setBrush(centre);
    painter.drawEllipse(r.adjusted(i, i, -i, -i));
}

} // namespace

void drawNoteDecoration(QPainter& painter, const NoteDecorationState& state)
{
    if (!state.note) {
        return;
    }
    const NoteAnnotation& note = *state.note;
    // One view point in image pixels, so line widths look the same at any zoom from 0.05 up: at
    // scale 2, u is 0.5.
    const double u = 1 / std::max(state.viewScale, 0.05);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    if (state.drawConnector) {
        if (const auto leader = note.leaderPath(state.imageSize)) {
            painter.fillPath(*leader, note.leaderColor);
        }
    }
    if (state.drawBorder) {
        const QRectF b = note.bodyRect(state.imageSize);
        const double r = 0.35 * note.fontSize;
        const double outer = 1.5 * u;
        // The dark stroke covers 0.8 u to 2.2 u outside the body and the white one 0.175 u to
        // 1.325 u, so white must come second to win the overlap. Adding the offset to the radius
        // keeps the corners concentric.
        painter.strokePath(skin::continuousRoundedRectPath(b.adjusted(-outer, -outer, outer, outer), r + outer),
                           QPen(QColor::fromRgbF(0, 0, 0, 0.24f), 1.4 * u));
        const double inner = 0.75 * u;
        painter.strokePath(skin::continuousRoundedRectPath(b.adjusted(-inner, -inner, inner, inner), r + inner),
                           QPen(QColor::fromRgbF(1, 1, 1, 0.74f), 1.15 * u));
    }
    if (state.handle) {
        drawHandle(painter, *state.handle, state.handleHovered, u, note.leaderColor);
    }
    if (state.tipHandle) {
        drawHandle(painter, *state.tipHandle, state.tipHovered, u, note.leaderColor);
    }
    painter.restore();
}

NoteDecoration::NoteDecoration(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

void NoteDecoration::setState(const NoteDecorationState& state, const QTransform& imageToView)
{
    // Both must match to skip the repaint, since a zoom or scroll can change the transform alone.
    if (state == m_state && imageToView == m_imageToView) {
        return;
    }
    m_state = state;
    m_imageToView = imageToView;
    update();
}

void NoteDecoration::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setTransform(m_imageToView);
    drawNoteDecoration(painter, m_state);
}

} // namespace vq::annotations
