/*
 * Paints a presentation over another widget by mapping points through global coordinates, so the
 * two widgets need no common parent. The setters only store what they are given; a paint reads it
 * all afresh. paintEvent hands its painter to drawContents, which works out the canvas-to-overlay
 * mapping, clips to the canvas's rounded bounds and draws either the patches or the presentation
 * with the decoration above it.
 */
#include "annotations/NoteOverlay.h"

#include "skin/RoundedRectPath.h"

#include <QPainter>

#include <algorithm>

namespace vq::annotations {

NoteOverlay::NoteOverlay(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
}

void NoteOverlay::setCanvas(QWidget* canvas, std::function<QTransform()> canvasToWidget)
{
    m_canvas = canvas;
    m_canvasToWidget = std::move(canvasToWidget);
}

void NoteOverlay::setPresentation(std::optional<NotePresentation> presentation)
{
    m_presentation = std::move(presentation);
}

void NoteOverlay::drawContents(QPainter& painter) const
{
    if (!m_enabled || !m_canvas) {
        return;
    }
    const QTransform toCanvasWidget = m_canvasToWidget ? m_canvasToWidget() : QTransform();
    const auto toOverlay = [&](QPointF canvasPoint) {
        return mapFromGlobal(m_canvas->mapToGlobal(toCanvasWidget.map(canvasPoint)));
    };
    // Offset and scale are read off two mapped canvas points, which leaves out rotation and shear:
    // (0, 0) landing at (10, 20) and (1, 1) at (12, 22) gives a scale of 2 on both axes.
    const QPointF o = toOverlay(QPointF(0, 0));
    const QPointF u = toOverlay(QPointF(1, 1));
    const double sx = u.x() - o.x();
    const double sy = u.y() - o.y();
    // Written as negations so that NaN is rejected too; sx <= 0 would let it through.
    if (!(sx > 0) || !(sy > 0)) {
        return;
    }
    // The canvas's bounds in canvas units.
    bool invertible = false;
    const QTransform back = toCanvasWidget.inverted(&invertible);
    if (!invertible) {
        return;
    }
    const QRectF bounds = back.mapRect(QRectF(m_canvas->rect()));

    painter.save();
    painter.translate(o);
    painter.scale(sx, sy);
    painter.setRenderHint(QPainter::Antialiasing);
    // A quarter of the shorter side, at most 12 canvas units: a 40 by 100 area gets 10, a 200 by
    // 100 area gets 12.
    const double radius = std::min(std::min(bounds.width(), bounds.height()) * 0.25, 12.0);
    painter.setClipPath(skin::continuousRoundedRectPath(bounds, radius), Qt::IntersectClip);
    if (m_masksOnly) {
        if (m_presentation) {
            m_presentation->drawPatches(painter);
        }
    } else {
        if (m_presentation) {
            m_presentation->draw(painter, m_presentation->imageSize);
        }
        if (m_decoration && !m_decorationHidden) {
            m_decoration(painter);
        }
    }
    painter.restore();
}

void NoteOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    drawContents(painter);
}

} // namespace vq::annotations
