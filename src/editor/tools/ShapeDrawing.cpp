/*
 * Sizes, bounds and paints annotation shapes. Each shape's tool comes from the registry and does
 * the painting, while the code here sets up the painter, the clip and the bands. Line widths grow
 * with the image's shorter side, and the pad and reach derive from them, so a change to the width
 * rule also moves the areas that may be painted.
 */
#include "editor/tools/ShapeDrawing.h"

#include "editor/MaskRendering.h"
#include "editor/tools/ShapeTool.h"
#include "editor/tools/ToolRegistry.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QRegion>

#include <algorithm>
#include <cmath>

namespace vq::editor {

namespace {

// The raster engine's coordinates are only safe up to 32,767; taller bitmaps are painted in bands.
constexpr int kBandRows = 16'384;

} // namespace

double shapePad(QSizeF imageSize)
{
    // 3 is the largest scale shapeLineWidth allows. An image of 1800 x 900 has a unit of 5, so the
    // pad is 15 + 60 = 75.
    return shapeLineWidth(imageSize, 3) + 60;
}

QRectF shapeReach(const ShapeAnnotation& shape, QSizeF imageSize)
{
    QRectF box;
    for (const QPointF& p : shape.points) {
        // A tiny size is given because united ignores a null rectangle, and a bare point would be
        // lost.
        box = box.united(QRectF(p, QSizeF(0.001, 0.001)));
    }
    const double pad = shapePad(imageSize);
    return box.adjusted(-pad, -pad, pad, pad);
}

double shapeStrokeUnit(QSizeF imageSize)
{
    // A shorter side below 540 pixels gets the minimum unit of 3.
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
    const editor::ShapeTool* tool = editor::toolRegistry().shapeTool(shape.tool);
    if (!tool) {
        return {};
    }
    const QRect image(QPoint(0, 0), imageSize);
    QList<QRect> inImage;
    for (const QRectF& area : tool->changeAreas(shape, QSizeF(imageSize))) {
        // Rounded outwards, so pixels only partly inside an area are included.
        const QRect pixels = area.toAlignedRect() & image;
        if (!pixels.isEmpty()) {
            inImage.append(pixels);
        }
    }
    return inImage;
}

void drawShape(QPainter& painter, const ShapeAnnotation& shape, QSizeF imageSize)
{
    const editor::ShapeTool* tool = editor::toolRegistry().shapeTool(shape.tool);
    if (shape.points.isEmpty() || !tool) {
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    tool->paint(painter, shape, imageSize);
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
    // An image of 40,000 rows is drawn in bands from 0, 16,384 and 32,768, the last one 7,232 rows
    // high. Bands that the shape cannot reach are skipped.
    for (int top = 0; top < bitmap.height(); top += kBandRows) {
        const int rows = std::min(kBandRows, bitmap.height() - top);
        if (reach.bottom() < top || reach.top() > top + rows) {
            continue;
        }
        // A view of the band's rows in place; the painter sees image coordinates shifted up.
        QImage band(bitmap.scanLine(top), bitmap.width(), rows, bitmap.bytesPerLine(), bitmap.format());
        QPainter painter(&band);
        painter.translate(0, -top);
        // Set after the translation, because the region is in image coordinates and has to move up
        // with the band.
        painter.setClipRegion(changeable);
        drawShape(painter, shape, size);
    }
    return bitmap;
}

} // namespace vq::editor
