/*
 * Paints the recognised text blocks and, once a gesture has two points, the selection rectangle
 * over them.
 */
#include "editor/tools/TextSelectionTool.h"

#include "editor/tools/CanvasPreview.h"
#include "editor/tools/PreviewPainting.h"
#include "skin/Palette.h"
#include "skin/RoundedRectPath.h"

#include <QPainter>
#include <QPainterPath>

namespace vq::editor {

Qt::CursorShape TextSelectionTool::cursor(bool, bool) const
{
    return Qt::IBeamCursor;
}

void TextSelectionTool::drawPreview(QPainter& painter, const CanvasPreview& preview, const QImage& image,
                                    const QRectF& imageRect) const
{
    // From here the painter takes image pixels, so the blocks and gesture points are drawn without
    // converting them.
    paintInImageSpace(painter, imageRect, image.size());
    QColor fill = skin::paletteAccentBlue();
    // Selecting everything is shown by a stronger fill and, below, an outline on each block.
    fill.setAlphaF(preview.selectAllTextBlocks ? 0.34 : 0.14);
    QColor outline = skin::paletteAccentBlue();
    outline.setAlphaF(0.75);
    for (const QRectF& block : preview.textBlocks) {
        const QPainterPath path = skin::continuousRoundedRectPath(block, 3);
        painter.fillPath(path, fill);
        if (preview.selectAllTextBlocks) {
            painter.strokePath(path, QPen(outline, 1));
        }
    }
    if (preview.points.size() >= 2) {
        // A drag up or to the left gives a negative width or height; normalized() turns it into a
        // proper rectangle.
        const QRectF selection = QRectF(preview.points.first(), preview.points.last()).normalized();
        QColor wash = skin::paletteAccentBlue();
        wash.setAlphaF(0.18);
        painter.fillRect(selection, wash);
        painter.setPen(QPen(skin::paletteAccentBlue(), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(selection);
    }
}

} // namespace vq::editor
