/*
 * Paints a rounded card with a faint blue fill and a stronger outline, reading darkAppearance on
 * each paint. That field is plain, so whoever changes it must also call update().
 */
#include "support/feedback/FeedbackTipCardView.h"

#include "skin/RoundedRectPath.h"

#include <QPainter>

namespace vq::support {

void FeedbackTipCardView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-unit inset keeps the outer half of the outline inside the widget.
    const QPainterPath outline = skin::continuousRoundedRectPath(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 9);
    QColor fill(63, 100, 232);
    fill.setAlphaF(darkAppearance ? 0.14f : 0.065f);
    QColor stroke = darkAppearance ? QColor(130, 165, 255) : QColor(63, 100, 232);
    stroke.setAlphaF(darkAppearance ? 0.28f : 0.20f);
    painter.fillPath(outline, fill);
    painter.strokePath(outline, QPen(stroke, 1));
}

} // namespace vq::support
