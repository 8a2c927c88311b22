#pragma once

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
    QString tool = QStringLiteral("查看");
    QList<QPointF> points;
    QColor ink = QColor(0xFF, 0x3B, 0x30);
    QColor maskColor = Qt::black;
    double arrowStrokeScale = 1.0;
    double rectStrokeScale = 1.0;
    double penStrokeScale = 1.0;
    bool penSnapFlash = false;
    QList<QRectF> textBlocks;  // image pixels
    bool selectAllTextBlocks = false;
};

// The corner radius the canvas rounds its image with: min(min side / 4, 12).
double canvasCornerRadius(const QRectF& imageRect);

// Draws the live preview of preview.tool for image shown over imageRect (canvas coordinates),
// clipped to the image's rounded corners. Shapes are drawn as the commit will burn them; masks
// with their dark and dashed white outline; the mosaic from the pixels of image (not of a
// presentation base). Nothing for fewer than two points, except the text tool's blocks.
void drawCanvasPreview(QPainter& painter, const CanvasPreview& preview, const QImage& image, const QRectF& imageRect);

// The rectangle r (image pixels, rounded outwards, clipped to the image) reduced to one pixel per
// mosaic block (blocks of clamp(min side x 0.22, 8, 26) pixels); a null image when less than
// 2 x 2 pixels remain or the bitmap cannot be made. Stretched over r without smoothing it shows
// the blocks.
QImage mosaicPreviewImage(const QImage& image, const QRectF& r);

} // namespace vq::editor
