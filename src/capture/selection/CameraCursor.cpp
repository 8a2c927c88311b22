/*
 * Draws a white camera with a dark outline and lens in code and hands it out as a mouse cursor.
 * The first call to windowCaptureCursor renders the pixmap for the primary screen's pixel ratio;
 * later calls return that same cursor. A QGuiApplication must exist before that first call.
 */
#include "capture/selection/SelectionView.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

namespace vq::capture {

namespace {

QPixmap drawCamera(double ratio)
{
    // At ratio 2 this is 64 by 56 pixels, while the path below stays in 32 by 28 points.
    QPixmap pixmap(qRound(32 * ratio), qRound(28 * ratio));
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath body;
    body.moveTo(6, 8.5);
    body.lineTo(10.2, 8.5);
    body.lineTo(12, 5.5);
    body.lineTo(20, 5.5);
    body.lineTo(21.8, 8.5);
    body.lineTo(26, 8.5);
    body.cubicTo(27.4, 8.5, 28.5, 9.6, 28.5, 11);
    body.lineTo(28.5, 21.5);
    body.cubicTo(28.5, 22.9, 27.4, 24, 26, 24);
    body.lineTo(6, 24);
    body.cubicTo(4.6, 24, 3.5, 22.9, 3.5, 21.5);
    body.lineTo(3.5, 11);
    body.cubicTo(3.5, 9.6, 4.6, 8.5, 6, 8.5);
    body.closeSubpath();
    // A soft shadow under the body: a few widening translucent strokes one point lower.
    for (int i = 3; i >= 1; --i) {
        // Widths run 5.1, 3.4, 1.7 at alpha 32 each; where the strokes overlap they add up, so the
        // shadow is darkest along the body's edge.
        p.setPen(QPen(QColor(0, 0, 0, int(255 * 0.38 / 3)), i * 1.7));
        p.drawPath(body.translated(0, 1));
    }
    p.fillPath(body, Qt::white);
    const QColor dark = QColor::fromRgbF(0.12f, 0.13f, 0.16f);
    QPen outline(QColor::fromRgbF(0.09f, 0.09f, 0.11f), 1.55);
    outline.setJoinStyle(Qt::RoundJoin);
    p.strokePath(body, outline);
    p.setPen(Qt::NoPen);
    p.setBrush(dark);
    p.drawEllipse(QRectF(11.3, 11.6, 9.4, 9.4));
    p.drawEllipse(QRectF(23.2, 10.7, 2.2, 2.2));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, int(255 * 0.92)), 1.2));
    p.drawEllipse(QRectF(13.3, 13.6, 5.4, 5.4));
    return pixmap;
}

} // namespace

const QCursor& windowCaptureCursor()
{
    static const QCursor cursor = [] {
        const QScreen* screen = QGuiApplication::primaryScreen();
        const double ratio = screen ? std::max(1.0, screen->devicePixelRatio()) : 1.0;
        // The hot spot lies close to the lens centre, (16, 16.3).
        return QCursor(drawCamera(ratio), 16, 15);
    }();
    return cursor;
}

} // namespace vq::capture
