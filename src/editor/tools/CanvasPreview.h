#pragma once

#include "editor/tools/StrokeScales.h"
#include "editor/tools/ToolId.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

class QPainter;

namespace vq::editor {

// What the canvas draws over its image for the tool in use. Points are image pixels.
struct CanvasPreview {
    ToolId tool = ToolId::view;
    QList<QPointF> points;
    QColor ink = QColor(0xFF, 0x3B, 0x30);
    QColor maskColor = Qt::black;
    StrokeScales strokeScales;
    bool penSnapFlash = false;
    QList<QRectF> textBlocks; // image pixels
    bool selectAllTextBlocks = false;
};

// The corner radius the canvas rounds its image with: min(min side / 4, 12).
double canvasCornerRadius(const QRectF& imageRect);

// Draws the live preview of preview.tool for image shown over imageRect (canvas coordinates),
// clipped to the image's rounded corners: the tool draws its own gesture (shapes as the commit
// will burn them, masks with their outline). Nothing for fewer than two points, except for a
// tool that shows something without a gesture (the text tool's blocks).
void drawCanvasPreview(QPainter& painter, const CanvasPreview& preview, const QImage& image, const QRectF& imageRect);

// The rectangle r (image pixels, rounded outwards, clipped to the image) reduced to one pixel per
// mosaic block (blocks of clamp(min side x 0.22, 8, 26) pixels); a null image when less than
// 2 x 2 pixels remain or the bitmap cannot be made. Stretched over r without smoothing it shows
// the blocks.
QImage mosaicPreviewImage(const QImage& image, const QRectF& r);

} // namespace vq::editor
