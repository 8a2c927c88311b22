#include "shelf/views/PolylineFill.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace vq::shelf {

namespace {

// Segments a piece of its own draws; fewer makes more pieces for little more speed.
constexpr int kPieceSegments = 12;

bool whole(double value)
{
    return std::abs(value - std::round(value)) < 1e-9;
}

// Whole points land on whole device pixels: an integer scale and an integer offset.
bool cutsOnWholePixels(const QTransform& transform)
{
    return transform.type() <= QTransform::TxScale && whole(transform.m11()) && whole(transform.m22())
        && whole(transform.dx()) && whole(transform.dy());
}

} // namespace

void fillStrokedPolyline(QPainter& painter, const QPainterPath& polyline, const QPainterPathStroker& stroker,
                         const QColor& colour)
{
    const int points = polyline.elementCount();
    if (points <= 2 * kPieceSegments + 1 || !cutsOnWholePixels(painter.deviceTransform())) {
        painter.fillPath(stroker.createStroke(polyline), colour);
        return;
    }
    // Everything the outline can cover, caps and mitres included.
    const double reach = 2 * stroker.width() + 2;
    const QRect all = polyline.boundingRect().adjusted(-reach, -reach, reach, reach).toAlignedRect();
    for (int first = 0; first < points - 1; first += kPieceSegments) {
        const int last = std::min(first + kPieceSegments, points - 1);
        const int from = std::max(first - 1, 0);
        const int to = std::min(last + 1, points - 1);
        QPainterPath piece(polyline.elementAt(from));
        for (int i = from + 1; i <= to; ++i) {
            piece.lineTo(polyline.elementAt(i));
        }
        // The piece's columns run from its first point's to its last point's; the outer pieces
        // run to the ends, caps included.
        const int left = first == 0 ? all.left() : int(std::floor(polyline.elementAt(first).x));
        const int right = last == points - 1 ? all.right() + 1 : int(std::floor(polyline.elementAt(last).x));
        if (right <= left) {
            continue;
        }
        painter.save();
        painter.setClipRect(QRect(left, all.top(), right - left, all.height()), Qt::IntersectClip);
        painter.fillPath(stroker.createStroke(piece), colour);
        painter.restore();
    }
}

} // namespace vq::shelf
