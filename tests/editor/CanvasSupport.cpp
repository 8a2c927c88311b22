/*
 * Builds a gradient picture, sets a canvas up over it and turns the result into pixels to compare.
 * prepareCanvas comes before renderCanvas, which takes its size from the widget.
 */
#include "CanvasSupport.h"

#include "editor/canvas/ImageCanvas.h"

#include <QPainter>

#include <cstdlib>

namespace vq::editor::test {

QImage canvasFixture(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.setPixel(x, y, qRgb(90 + (x * 60) / std::max(width, 1), 110 + (y * 60) / std::max(height, 1), 150));
        }
    }
    return image;
}

void prepareCanvas(ImageCanvas& canvas, ToolId tool, const QList<QPointF>& points)
{
    canvas.resize(canvas.image().size());
    canvas.setImageRect(QRectF(QPointF(0, 0), QSizeF(canvas.image().size())));
    canvas.setTool(tool);
    canvas.setPoints(points);
}

QImage renderCanvas(ImageCanvas& canvas)
{
    QImage out(canvas.size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    // DrawChildren without DrawWindowBackground leaves pixels the canvas does not paint
    // transparent.
    canvas.render(&out, QPoint(), QRegion(), QWidget::DrawChildren);
    return out;
}

bool near(QRgb pixel, QColor colour, int tolerance)
{
    // Tolerance is inclusive and leaves alpha out: a pixel with alpha 200 or less never matches.
    return std::abs(qRed(pixel) - colour.red()) <= tolerance && std::abs(qGreen(pixel) - colour.green()) <= tolerance
        && std::abs(qBlue(pixel) - colour.blue()) <= tolerance && qAlpha(pixel) > 200;
}

} // namespace vq::editor::test
