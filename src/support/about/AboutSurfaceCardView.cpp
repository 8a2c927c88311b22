/*
 * Paints a rounded card, light or dark, with a faint outline; the half-unit inset keeps the whole
 * 1-unit stroke inside the widget, and a changed darkAppearance shows only after a repaint.
 */
#include "support/about/AboutSurfaceCardView.h"

#include "skin/RoundedRectPath.h"

#include <QPainter>

namespace vq::support {

void AboutSurfaceCardView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath path = skin::continuousRoundedRectPath(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12);
    painter.fillPath(path, darkAppearance ? QColor(0x24, 0x27, 0x2E) : QColor(Qt::white));
    QColor stroke = darkAppearance ? QColor(Qt::white) : QColor(0x0F, 0x17, 0x2A);
    stroke.setAlphaF(darkAppearance ? 0.085f : 0.08f);
    painter.setPen(QPen(stroke, 1));
    painter.drawPath(path);
}

} // namespace vq::support
