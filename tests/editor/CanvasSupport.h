#pragma once

#include "editor/tools/ToolId.h"

#include <QImage>
#include <QList>
#include <QPointF>
#include <QString>

namespace vq::editor {
class ImageCanvas;
} // namespace vq::editor

namespace vq::editor::test {

// A quiet grey-blue gradient: tool colours stand out from it and no two neighbouring blocks of a
// mosaic are alike.
QImage canvasFixture(int width, int height);

// A canvas showing image one to one (image pixel = canvas point), with a tool and a gesture.
void prepareCanvas(ImageCanvas& canvas, ToolId tool, const QList<QPointF>& points);

// What the canvas draws, as an image of its size.
QImage renderCanvas(ImageCanvas& canvas);

// Whether a pixel is close to a colour (each channel within tolerance).
bool near(QRgb pixel, QColor colour, int tolerance = 24);

} // namespace vq::editor::test
