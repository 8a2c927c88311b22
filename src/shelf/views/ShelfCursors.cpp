/*
 * Draws two hand cursors from vector outlines given in points. makeCursor renders an outline at
 * the screen's pixel density, and each accessor keeps its result in a static. That single instance
 * matters to sameCursor, which tells drawn cursors apart by their pixmap's cache key.
 */
#include "shelf/views/ShelfCursors.h"

#include <QDrag>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>

namespace vq::shelf {
namespace {

constexpr int kWidth = 32;
constexpr int kHeight = 34;
const QPoint kHotSpot(16, 18);

QCursor makeCursor(const QPainterPath& path)
{
    // At a ratio of 1.25 the pixmap is 40 x 42 pixels, the height cut from 42.5. The ratio is set
    // before painting starts, so the path can stay in points.
    const double scale = qApp ? std::max(qApp->devicePixelRatio(), 1.0) : 1.0;
    QPixmap pixmap(int(kWidth * scale), int(kHeight * scale));
    pixmap.setDevicePixelRatio(scale);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(QColor::fromRgbF(0.09f, 0.09f, 0.09f), 1.6);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::white);
    painter.drawPath(path);
    painter.end();
    return QCursor(pixmap, kHotSpot.x(), kHotSpot.y());
}

} // namespace

// The points lie within x 1.4 to 27 and y 2.2 to 30, and curves stay inside their control points.
// The outline's 0.8 pt outer half therefore fits the 32 x 34 image.
QPainterPath shelfGrabCursorPath()
{
    QPainterPath p;
    p.moveTo(9.5, 30);
    p.cubicTo(8.3, 27, 5.1, 22.6, 3, 19.2);
    p.cubicTo(1.4, 16.6, 4.9, 15.2, 6.8, 17.2);
    p.lineTo(10.1, 20.2);
    p.lineTo(9.3, 8.5);
    p.cubicTo(9, 5.7, 12.8, 5.3, 13.1, 8.2);
    p.lineTo(13.6, 14);
    p.lineTo(13.5, 5.4);
    p.cubicTo(13.4, 2.3, 17.6, 2.2, 17.7, 5.3);
    p.lineTo(17.9, 13.5);
    p.lineTo(18.1, 7.1);
    p.cubicTo(18.3, 4.3, 22, 4.7, 22.1, 7.4);
    p.lineTo(22.3, 14.5);
    p.lineTo(23, 10);
    p.cubicTo(23.5, 7.4, 27, 7.9, 26.9, 10.6);
    p.cubicTo(27, 16.9, 26.7, 21.2, 25.4, 24);
    p.cubicTo(24.5, 25.9, 24.3, 28.1, 24.8, 30);
    p.closeSubpath();
    return p;
}

QPainterPath shelfGrabbingCursorPath()
{
    QPainterPath p;
    p.moveTo(8.7, 28.8);
    p.cubicTo(8, 25.4, 5.4, 21.9, 4.8, 18.5);
    p.cubicTo(4.1, 15, 6.4, 12.8, 9.5, 12.8);
    p.cubicTo(10.7, 10.1, 12.9, 9, 14.7, 10.7);
    p.cubicTo(16.4, 8.6, 18.8, 9.1, 20.4, 10.8);
    p.cubicTo(22.4, 10, 24.2, 11.5, 24.4, 13.6);
    p.cubicTo(26.2, 14.7, 27.1, 16.5, 27.1, 18.4);
    p.cubicTo(27.2, 21.9, 25.1, 25.4, 24.4, 28.8);
    p.closeSubpath();
    return p;
}

const QCursor& shelfGrabCursor()
{
    static const QCursor cursor = makeCursor(shelfGrabCursorPath());
    return cursor;
}

const QCursor& shelfGrabbingCursor()
{
    static const QCursor cursor = makeCursor(shelfGrabbingCursorPath());
    return cursor;
}

bool sameCursor(const QCursor& a, const QCursor& b)
{
    if (a.shape() != b.shape()) {
        return false;
    }
    // The key identifies the pixmap, not its pixels: copies of one cursor match, while two
    // separate drawings of the same path do not.
    return a.shape() != Qt::BitmapCursor || a.pixmap().cacheKey() == b.pixmap().cacheKey();
}

void useShelfDragCursors(QDrag& drag)
{
    const QPixmap hand = shelfGrabbingCursor().pixmap();
    // QDrag keeps a cursor per action, so the hand is set for each one.
    for (Qt::DropAction action : {Qt::CopyAction, Qt::MoveAction, Qt::LinkAction}) {
        drag.setDragCursor(hand, action);
    }
}

} // namespace vq::shelf
