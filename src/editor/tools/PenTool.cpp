/*
 * Draws freehand strokes and passes the pointer on to PenSnap, which owns the recording of points.
 * Committed shapes and the preview go through the same paint method, so both look alike.
 */
#include "editor/tools/PenTool.h"

#include "editor/tools/CanvasPreview.h"
#include "editor/tools/PenSnap.h"
#include "editor/tools/PreviewPainting.h"
#include "editor/tools/ShapeDrawing.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <cmath>

namespace vq::editor {

namespace {

// A stroke of more than three points that ends within half a pixel of its start is closed.
QPainterPath penPath(const QList<QPointF>& points)
{
    // Needs at least one point; paint turns away anything under two.
    QPainterPath path(points.first());
    for (qsizetype i = 1; i < points.size(); ++i) {
        path.lineTo(points[i]);
    }
    const QPointF gap = points.last() - points.first();
    // Closing gives the ends a join instead of two caps. A gap of (0.3, 0.3) is about 0.42 long
    // and closes, while (0.4, 0.4) is about 0.57 and stays open.
    if (points.size() > 3 && std::hypot(gap.x(), gap.y()) < 0.5) {
        path.closeSubpath();
    }
    return path;
}

} // namespace

void PenTool::press(ToolPointer& pointer, QPointF p) const
{
    pointer.pen.begin(p);
}

bool PenTool::drag(ToolPointer& pointer, QPointF p) const
{
    return pointer.pen.drag(pointer.window, p);
}

void PenTool::paint(QPainter& painter, const ShapeAnnotation& shape, QSizeF imageSize) const
{
    if (shape.points.size() < 2) {
        return;
    }
    painter.setPen(
        QPen(shape.color, shapeLineWidth(imageSize, shape.strokeScale), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(penPath(shape.points));
}

void PenTool::drawPreview(QPainter& painter, const CanvasPreview& preview, const QImage& image,
                          const QRectF& imageRect) const
{
    const QSizeF pixels = image.size();
    const double scale = preview.strokeScales.forTool(id());
    paintInImageSpace(painter, imageRect, pixels);
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (preview.penSnapFlash) {
        QColor glow = preview.ink;
        glow.setAlphaF(0.28);
        // The glow goes under the stroke and is wider, but shapeLineWidth clamps the scale to 3.
        // At scale 1 it is 2.3 times as wide as the stroke, at scale 2 only 1.5 times.
        paint(painter, {preview.points, id(), glow, scale * 2.3}, pixels);
    }
    paint(painter, {preview.points, id(), preview.ink, scale}, pixels);
}

bool PenTool::accepts(const QList<QPointF>&) const
{
    // No least distance is asked, so a tiny stroke is kept.
    return true;
}

} // namespace vq::editor
