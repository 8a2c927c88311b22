#include "editor/tools/ShapeDrawing.h"

#include "annotations/ArrowPath.h"
#include "editor/MaskRendering.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QRegion>

#include <algorithm>
#include <cmath>

namespace vq {

namespace {

// The raster engine's coordinates are only safe up to 32,767; taller bitmaps are painted in bands.
constexpr int kBandRows = 16'384;

QPainterPath penPath(const QList<QPointF>& points)
{
    QPainterPath path(points.first());
    for (qsizetype i = 1; i < points.size(); ++i) {
        path.lineTo(points[i]);
    }
    const QPointF gap = points.last() - points.first();
    if (points.size() > 3 && std::hypot(gap.x(), gap.y()) < 0.5) {
        path.closeSubpath();
    }
    return path;
}

// Beyond any stroke or arrow head around the shape's points.
double shapePad(QSizeF imageSize)
{
    return shapeLineWidth(imageSize, 3) + 60;
}

// The area a shape can touch, for choosing the bands it is painted into.
QRectF shapeReach(const ShapeAnnotation& shape, QSizeF imageSize)
{
    QRectF box;
    for (const QPointF& p : shape.points) {
        box = box.united(QRectF(p, QSizeF(0.001, 0.001)));
    }
    const double pad = shapePad(imageSize);
    return box.adjusted(-pad, -pad, pad, pad);
}

} // namespace

double shapeStrokeUnit(QSizeF imageSize)
{
    return std::max(std::min(imageSize.width(), imageSize.height()) / 180, 3.0);
}

double shapeLineWidth(QSizeF imageSize, double strokeScale)
{
    return std::clamp(strokeScale, 0.4, 3.0) * shapeStrokeUnit(imageSize);
}

QList<QRect> shapeChangeAreas(const ShapeAnnotation& shape, QSize imageSize)
{
    if (shape.points.isEmpty()) {
        return {};
    }
    const QRect image(QPoint(0, 0), imageSize);
    QList<QRectF> areas;
    if (shape.tool == kBoxTool) {
        // A large box leaves most of the image inside it alone: its sides are all it changes.
        const QRectF box = QRectF(shape.points.first(), shape.points.last()).normalized();
        const double pad = shapePad(QSizeF(imageSize));
        const QRectF grown = box.adjusted(-pad, -pad, pad, pad);
        areas = {QRectF(grown.left(), grown.top(), grown.width(), 2 * pad),
                 QRectF(grown.left(), box.bottom() - pad, grown.width(), 2 * pad),
                 QRectF(grown.left(), grown.top(), 2 * pad, grown.height()),
                 QRectF(box.right() - pad, grown.top(), 2 * pad, grown.height())};
    } else {
        areas = {shapeReach(shape, QSizeF(imageSize))};
    }
    QList<QRect> inImage;
    for (const QRectF& area : areas) {
        const QRect pixels = area.toAlignedRect() & image;
        if (!pixels.isEmpty()) {
            inImage.append(pixels);
        }
    }
    return inImage;
}

void drawShape(QPainter& painter, const ShapeAnnotation& shape, QSizeF imageSize)
{
    if (shape.points.isEmpty()) {
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QPointF first = shape.points.first();
    const QPointF last = shape.points.last();
    if (shape.tool == kArrowTool) {
        if (auto path = arrowPath(first, last, imageSize.width(), imageSize.height(), shape.strokeScale)) {
            path->setFillRule(Qt::WindingFill);
            painter.fillPath(*path, shape.color);
        }
    } else if (shape.tool == kBoxTool) {
        QPen pen(shape.color, shapeLineWidth(imageSize, shape.strokeScale), Qt::SolidLine, Qt::SquareCap, Qt::RoundJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(first, last).normalized());
    } else if (shape.tool == kPenTool && shape.points.size() >= 2) {
        QPen pen(shape.color, shapeLineWidth(imageSize, shape.strokeScale), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(penPath(shape.points));
    }
    painter.restore();
}

QImage drawShapeIntoBitmap(const QImage& source, const ShapeAnnotation& shape)
{
    QImage bitmap = bitmapHolding(source);
    const QSizeF size = bitmap.size();
    const QRectF reach = shapeReach(shape, size);
    // Clipped to the areas it changes, so that a caller may trust that nothing else changed.
    QRegion changeable;
    for (const QRect& area : shapeChangeAreas(shape, bitmap.size())) {
        changeable += area;
    }
    for (int top = 0; top < bitmap.height(); top += kBandRows) {
        const int rows = std::min(kBandRows, bitmap.height() - top);
        if (reach.bottom() < top || reach.top() > top + rows) {
            continue;
        }
        // A view of the band's rows in place; the painter sees image coordinates shifted up.
        QImage band(bitmap.scanLine(top), bitmap.width(), rows, bitmap.bytesPerLine(), bitmap.format());
        QPainter painter(&band);
        painter.translate(0, -top);
        painter.setClipRegion(changeable);
        drawShape(painter, shape, size);
    }
    return bitmap;
}

} // namespace vq
