#include "editor/EditorState.h"

#include "editor/MaskRendering.h"
#include "editor/RenderPasses.h"

namespace vq::editor {

QImage EditorState::render() const
{
    // Each pass keeps only its input and its own bitmap alive; the previous image is released
    // when `image` moves on.
    QImage image = source;
    if (!notes.isEmpty()) {
        image = renderNotesIntoImage(image, notes);
    }
    if (!smartRects.isEmpty()) {
        if (smartStyle == MaskStyle::black) {
            image = drawSolidMasks(image, smartRects, smartMaskColor);
        } else {
            QImage bitmap = bitmapHolding(image);
            drawMosaicMasks(bitmap, smartRects, image);
            image = std::move(bitmap);
        }
    }
    if (watermark) {
        QImage bitmap = bitmapHolding(image);
        if (const auto& draw = editorRenderPasses().drawWatermark) {
            draw(bitmap, *watermark);
        }
        image = std::move(bitmap);
    }
    return image;
}

} // namespace vq::editor
