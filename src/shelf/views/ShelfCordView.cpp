#include "shelf/views/ShelfCordView.h"

#include <QPainter>

#include <algorithm>

namespace vq::shelf {

ShelfCordView::ShelfCordView(QWidget* parent) : FlippedView(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

double ShelfCordView::cordY(double x, double width, double topOffset)
{
    const double span = std::max(width - 18, 19.0) - 18;
    const double t = std::clamp((x - 18) / span, 0.0, 1.0);
    return topOffset + 18 + 12 * t * (1 - t);
}

void ShelfCordView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink = dark ? QColor(210, 214, 222) : QColor(90, 98, 112);
    painter.setPen(QPen(ink, 1.2));
    QPainterPath cord;
    const double w = width();
    cord.moveTo(0, cordY(0, w, topOffset));
    for (double x = 4; x <= w; x += 4) {
        cord.lineTo(x, cordY(x, w, topOffset));
    }
    painter.drawPath(cord);
    painter.setPen(QPen(ink, 1));
    for (const QRectF& frame : cardFrames) {
        const double x = frame.center().x();
        painter.drawLine(QPointF(x, cordY(x, w, topOffset)), QPointF(x, frame.top()));
    }
}

} // namespace vq::shelf
