/*
 * Cuts a surface's border into rectangles, reads a gradient's colours into a table, and copies
 * finished band pixels onto a painter in pieces.
 */
#include "skin/EdgeBands.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>

namespace vq::skin {

namespace {

// Must stay below the 96 rows at which Qt begins to share a converting copy out.
constexpr int kRowsPerCopy = 90;

} // namespace

std::vector<QRect> edgeBandRects(QSize size, int thickness)
{
    const int w = size.width();
    const int h = size.height();
    if (w <= 0 || h <= 0) {
        return {};
    }
    const int t = thickness;
    // A size of 10 x 8 with thickness 2 gives 10 x 2 at top and bottom and 2 x 4 at the sides, so
    // no pixel lies in two bands; thickness 4 gives the whole rectangle.
    if (2 * t >= w || 2 * t >= h) {
        return {QRect(0, 0, w, h)};
    }
    return {QRect(0, 0, w, t), QRect(0, t, t, h - 2 * t), QRect(w - t, t, t, h - 2 * t), QRect(0, h - t, w, t)};
}

std::vector<quint32> gradientTable(const QGradientStops& stops, double opacity)
{
    // A linear gradient across the table's width lands each pixel on one entry.
    QLinearGradient gradient(0.5, 0, kGradientTableSize - 0.5, 0);
    gradient.setStops(stops);
    QImage table(kGradientTableSize, 1, QImage::Format_ARGB32_Premultiplied);
    table.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the pixels are read.
        QPainter painter(&table);
        painter.setOpacity(opacity);
        painter.fillRect(table.rect(), gradient);
    }
    const auto* row = reinterpret_cast<const quint32*>(table.constScanLine(0));
    return std::vector<quint32>(row, row + kGradientTableSize);
}

void copyBandPart(QPainter& painter, const QImage& image, const QRect& band, const QRect& part, bool straight)
{
    if (part.isEmpty()) {
        return;
    }
    const int rowsPerCopy = straight ? part.height() : kRowsPerCopy;
    // A converted part of 200 rows goes as 90, 90 and 20.
    for (int y = part.top(); y <= part.bottom(); y += rowsPerCopy) {
        const QRect piece(part.left(), y, part.width(), std::min(rowsPerCopy, part.bottom() + 1 - y));
        painter.setClipRect(piece);
        painter.drawImage(piece.topLeft(), image, piece.translated(-band.topLeft()));
    }
}

} // namespace vq::skin
