/*
 * Draws what the tool in use would make of the points so far, leaving the image itself alone.
 * Points arrive in image pixels and imageRect in canvas coordinates. drawCanvasPreview() chooses a
 * branch by the tool's name: text blocks, arrows and pen strokes are drawn with the painter scaled
 * to image pixels, while the other tools have their points mapped to the canvas first, which keeps
 * outlines at a fixed width. The mosaic is averaged down to one pixel per block by
 * mosaicPreviewImage() and then stretched.
 */
#include "editor/canvas/CanvasPreview.h"

#include "annotations/ArrowPath.h"
#include "editor/tools/ShapeDrawing.h"
#include "foundation/PirkError.h"
#include "foundation/RGBABitmap.h"
#include "skin/Palette.h"
#include "skin/RoundedRectPath.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace vq::editor {

namespace {

// The painter in image pixels over imageRect.
void toImageSpace(QPainter& painter, const QRectF& imageRect, const QSizeF& pixels)
{
    // The translation must come first, or the offset would be scaled too. A 2000 pixel wide image
    // shown 500 wide at x = 40 has a scale of 0.25, so pixel 1000 lands at 40 + 250 = 290.
    painter.translate(imageRect.topLeft());
    painter.scale(imageRect.width() / pixels.width(), imageRect.height() / pixels.height());
}

QPointF toCanvas(QPointF p, const QRectF& imageRect, const QSizeF& pixels)
{
    // The same mapping for single points. The painter stays unscaled, so pen widths remain canvas
    // units.
    return {imageRect.x() + p.x() * imageRect.width() / pixels.width(),
            imageRect.y() + p.y() * imageRect.height() / pixels.height()};
}

void drawMaskOutline(QPainter& painter, const QRectF& r)
{
    painter.setBrush(Qt::NoBrush);
    // The dark line runs half a unit outside the edge and the dashes half a unit inside, so they
    // lie side by side and one of them shows on light and dark pictures alike. The inset takes one
    // unit off each side length, which is why the dashes need at least two.
    if (r.width() >= 1 && r.height() >= 1) {
        painter.setPen(QPen(QColor(0, 0, 0, 89), 1));
        painter.drawRect(r.adjusted(-0.5, -0.5, 0.5, 0.5));
    }
    if (r.width() >= 2 && r.height() >= 2) {
        QPen dashed(QColor(255, 255, 255, 230), 1);
        dashed.setDashPattern({4, 3});
        dashed.setDashOffset(0);
        painter.setPen(dashed);
        painter.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
    }
}

void drawTextBlocks(QPainter& painter, const CanvasPreview& preview)
{
    QColor fill = paletteAccentBlue();
    fill.setAlphaF(preview.selectAllTextBlocks ? 0.34 : 0.14);
    QColor outline = paletteAccentBlue();
    outline.setAlphaF(0.75);
    for (const QRectF& block : preview.textBlocks) {
        // The painter is already in image pixels here, so the radius of 3 and the outline width of
        // 1 shrink and grow with the zoom.
        const QPainterPath path = continuousRoundedRectPath(block, 3);
        painter.fillPath(path, fill);
        if (preview.selectAllTextBlocks) {
            painter.strokePath(path, QPen(outline, 1));
        }
    }
    if (preview.points.size() >= 2) {
        // A drag may run up or to the left, which gives negative sides until the rectangle is
        // normalised.
        const QRectF selection = QRectF(preview.points.first(), preview.points.last()).normalized();
        QColor wash = paletteAccentBlue();
        wash.setAlphaF(0.18);
        painter.fillRect(selection, wash);
        painter.setPen(QPen(paletteAccentBlue(), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(selection);
    }
}

} // namespace

double canvasCornerRadius(const QRectF& imageRect)
{
    // A shorter side of 30 gives a radius of 7.5; from 48 upwards it stays at 12.
    return std::min(std::min(imageRect.width(), imageRect.height()) * 0.25, 12.0);
}

QImage mosaicPreviewImage(const QImage& image, const QRectF& r)
{
    // A NaN would pass through the clamps and the size test below and reach the conversion to int,
    // which is undefined for it.
    if (image.isNull() || !std::isfinite(r.x()) || !std::isfinite(r.y()) || !std::isfinite(r.width())
        || !std::isfinite(r.height())) {
        return {};
    }
    const QRectF n = r.normalized();
    // Rounding outwards takes in partly covered pixels: a span from 10.3 to 20.1 becomes 10 to 21,
    // or 11 pixels.
    const double left = std::max(std::floor(n.left()), 0.0);
    const double top = std::max(std::floor(n.top()), 0.0);
    const double right = std::min(std::ceil(n.right()), double(image.width()));
    const double bottom = std::min(std::ceil(n.bottom()), double(image.height()));
    const double width = right - left;
    const double height = bottom - top;
    if (width < 2 || height < 2) {
        return {};
    }
    const double m = std::min(width, height) * 0.22;
    // A shorter side of 20 gives 4.4, raised to 8; 50 gives 11; 200 gives 44, cut to 26.
    const double block = m < 26 ? std::max(m, 8.0) : 26.0;
    // The count is rounded down and the blocks then share the whole side: 100 pixels at a block of
    // 11 make 9 columns of about 11.1. A side shorter than one block still gets one.
    const int columns = std::max(int(width / block), 1);
    const int rows = std::max(int(height / block), 1);
    try {
        // Sampled straight from the source rectangle (no full-size crop per redraw): 4 x 4 points
        // per block, averaged, so the blocks look like the committed mosaic's means.
        constexpr int kSamples = 4;
        QImage samples = makeRGBABitmapContext(columns * kSamples, rows * kSamples);
        QPainter painter(&samples);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(QRectF(0, 0, samples.width(), samples.height()), image, QRectF(left, top, width, height));
        painter.end();
        QImage cells = makeRGBABitmapContext(columns, rows);
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < columns; ++column) {
                int sum[4] = {};
                for (int y = 0; y < kSamples; ++y) {
                    // A cell is 4 samples of 4 bytes wide, so column 2 starts at byte 32. Within
                    // the row, x % 4 selects the channel.
                    const uchar* line = samples.constScanLine(row * kSamples + y) + qsizetype(column) * kSamples * 4;
                    for (int x = 0; x < kSamples * 4; ++x) {
                        sum[x % 4] += line[x];
                    }
                }
                uchar* cell = cells.scanLine(row) + qsizetype(column) * 4;
                for (int c = 0; c < 4; ++c) {
                    // Sixteen samples add up to at most 16 x 255 = 4080, so the mean always fits a
                    // byte. The division rounds down.
                    cell[c] = uchar(sum[c] / (kSamples * kSamples));
                }
            }
        }
        return cells;
    } catch (const PirkError&) {
        return {};
    }
}

void drawCanvasPreview(QPainter& painter, const CanvasPreview& preview, const QImage& image, const QRectF& imageRect)
{
    const QString& tool = preview.tool;
    // Past this test the image has a width and a height, so the divisions by its size below cannot
    // be by zero.
    if (image.isNull() || imageRect.isEmpty() || tool == QStringLiteral("标尺")) {
        return;
    }
    const bool text = tool == QStringLiteral("文字");
    if (!text && preview.points.size() < 2) {
        return;
    }
    const QSizeF pixels = image.size();
    painter.save();
    // The clip is intersected with the caller's, so the preview cannot paint outside an area
    // already set. The restore at the end undoes the clip, the scaling and the pens.
    painter.setClipPath(continuousRoundedRectPath(imageRect, canvasCornerRadius(imageRect)), Qt::IntersectClip);
    const QPointF first = preview.points.isEmpty() ? QPointF() : preview.points.first();
    const QPointF last = preview.points.isEmpty() ? QPointF() : preview.points.last();
    if (text) {
        toImageSpace(painter, imageRect, pixels);
        drawTextBlocks(painter, preview);
    } else if (tool == kArrowTool) {
        if (auto path = arrowPath(first, last, pixels.width(), pixels.height(), preview.arrowStrokeScale)) {
            toImageSpace(painter, imageRect, pixels);
            painter.setRenderHint(QPainter::Antialiasing, true);
            // With the odd-even rule, parts of the outline that overlap could show as holes.
            path->setFillRule(Qt::WindingFill);
            painter.fillPath(*path, preview.ink);
        }
    } else if (tool == kPenTool) {
        toImageSpace(painter, imageRect, pixels);
        // The glow goes underneath, 2.3 times as wide and at 28 percent opacity; drawn after the
        // stroke it would tint it.
        if (preview.penSnapFlash) {
            QColor glow = preview.ink;
            glow.setAlphaF(0.28);
            drawShape(painter, {preview.points, tool, glow, preview.penStrokeScale * 2.3}, pixels);
        }
        drawShape(painter, {preview.points, tool, preview.ink, preview.penStrokeScale}, pixels);
    } else {
        const QPointF p = toCanvas(first, imageRect, pixels);
        const QPointF q = toCanvas(last, imageRect, pixels);
        // Works for a drag in any direction: (80, 20) to (30, 60) gives a corner at (30, 20) and a
        // size of 50 x 40.
        const QRectF r(QPointF(std::min(p.x(), q.x()), std::min(p.y(), q.y())),
                       QSizeF(std::abs(p.x() - q.x()), std::abs(p.y() - q.y())));
        if (tool == QStringLiteral("遮盖")) {
            painter.fillRect(r, preview.maskColor);
            drawMaskOutline(painter, r);
        } else if (tool == QStringLiteral("马赛克")) {
            const QImage cells = mosaicPreviewImage(image, QRectF(first, last).normalized());
            // With no cells, as for an area under 2 x 2 pixels, the outline alone shows the drag.
            if (!cells.isNull()) {
                painter.save();
                painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
                painter.drawImage(r, cells);
                painter.restore();
            }
            drawMaskOutline(painter, r);
        } else if (tool == kBoxTool) {
            // The stroke is measured in image pixels but drawn in canvas units: 12 pixels on a
            // 2000 pixel wide image shown 500 wide become 3.
            const double width = shapeStrokeUnit(pixels) * preview.rectStrokeScale * imageRect.width() / pixels.width();
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.setPen(QPen(preview.ink, width, Qt::SolidLine, Qt::RoundCap));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(r);
        } else {
            // Tools without a branch of their own get a plain line through their points, 2 canvas
            // units wide at any zoom.
            QPolygonF line;
            for (const QPointF& point : preview.points) {
                line << toCanvas(point, imageRect, pixels);
            }
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.setPen(QPen(preview.ink, 2, Qt::SolidLine, Qt::RoundCap));
            painter.drawPolyline(line);
        }
    }
    painter.restore();
}

} // namespace vq::editor
