/*
 * Paints the well behind the thumbnails in one of two looks, chosen by the drop flag, each with a
 * dark and a light palette. The setter schedules a repaint itself, but darkAppearance is a plain
 * field read while painting, so code that changes it has to call update().
 */
#include "support/feedback/FeedbackAttachmentTrayView.h"

#include "skin/RoundedRectPath.h"

#include <QPainter>

namespace vq::support {

void FeedbackAttachmentTrayView::setDropTargeted(bool targeted)
{
    if (m_dropTargeted == targeted) {
        return;
    }
    m_dropTargeted = targeted;
    update();
}

void FeedbackAttachmentTrayView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps a stroke of width 1 inside the widget instead of cutting it at
    // the edge.
    const QPainterPath outline = skin::continuousRoundedRectPath(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 9);
    QColor fill;
    QColor stroke;
    QPen pen;
    if (m_dropTargeted) {
        fill = darkAppearance ? QColor(63, 128, 255) : QColor(14, 122, 254);
        fill.setAlphaF(darkAppearance ? 0.18f : 0.085f);
        stroke = darkAppearance ? QColor(116, 174, 255) : QColor(14, 122, 254);
        stroke.setAlphaF(darkAppearance ? 0.85f : 0.72f);
        pen = QPen(stroke, 1.5);
        // With the pen at 1.5, a dash is 5 / 1.5 × 1.5 = 5 long and a gap 3; a new pen width needs
        // new divisors.
        pen.setDashPattern({5 / 1.5, 3 / 1.5}); // Qt counts dashes in pen widths
    } else {
        fill = darkAppearance ? QColor(255, 255, 255) : QColor(15, 23, 42);
        fill.setAlphaF(darkAppearance ? 0.045f : 0.032f);
        stroke = darkAppearance ? QColor(255, 255, 255) : QColor(15, 23, 42);
        stroke.setAlphaF(darkAppearance ? 0.14f : 0.11f);
        pen = QPen(stroke, 1);
    }
    painter.fillPath(outline, fill);
    painter.strokePath(outline, pen);
}

} // namespace vq::support
