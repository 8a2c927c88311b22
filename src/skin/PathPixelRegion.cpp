/*
 * Rasterises a path into an 8-bit coverage image, then gathers the runs of non-zero pixels in each
 * row into a region of one-pixel-high rectangles in the path's own coordinates.
 */
#include "skin/PathPixelRegion.h"

#include <QImage>
#include <QPainter>

namespace vq::skin {

QRegion pathPixelRegion(const QPainterPath& path)
{
    const QRect extent = path.boundingRect().toAlignedRect();
    if (extent.isEmpty()) {
        return {};
    }
    QImage coverage(extent.size(), QImage::Format_Alpha8);
    coverage.fill(0);
    {
        // The inner scope ends the painter before the image's pixels are read.
        QPainter painter(&coverage);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(-extent.topLeft());
        painter.fillPath(path, Qt::black);
    }
    QRegion region;
    for (int y = 0; y < coverage.height(); ++y) {
        const uchar* row = coverage.constScanLine(y);
        for (int x = 0; x < coverage.width();) {
            if (!row[x]) {
                ++x;
                continue;
            }
            const int start = x;
            // Coverage 0, 9, 255, 0 with extent.left() at 10 gives start 1 and x 3: a rectangle at
            // 11, 2 wide.
            while (x < coverage.width() && row[x]) {
                ++x;
            }
            region += QRect(extent.left() + start, extent.top() + y, x - start, 1);
        }
    }
    return region;
}

} // namespace vq::skin
