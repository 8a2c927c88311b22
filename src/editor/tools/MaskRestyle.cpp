/*
 * Gives masks already in the document a new style or colour. Smart masks come first, as the state
 * describes them and can render them anew; otherwise the last manual stroke is drawn again on the
 * image from before it. The manual route works only while the document's source is still the image
 * that stroke produced, and lastMask is updated after each redraw to keep that true.
 */
#include "editor/tools/MaskRestyle.h"

#include "editor/EditorDocument.h"
#include "editor/EditorLog.h"
#include "editor/MaskRendering.h"
#include "foundation/PirkError.h"

namespace vq::editor {

namespace {

// The stroke's rectangles drawn on its base in the new look.
QImage redrawStroke(const MaskOperation& stroke, MaskStyle style, const foundation::MaskColor& colour)
{
    if (style == MaskStyle::mosaic) {
        QImage bitmap = bitmapHolding(stroke.before);
        drawMosaicMasks(bitmap, stroke.rects, stroke.before);
        return bitmap;
    }
    return drawSolidMasks(stroke.before, stroke.rects, colour);
}

} // namespace

bool hasRedrawableMasks(const EditorDocument& document, const std::optional<MaskOperation>& lastMask)
{
    // These conditions must match the branches of redrawMasks, or the two would disagree on what
    // can be redrawn.
    return !document.state().smartRects.isEmpty()
        || (lastMask && isSameImage(lastMask->after, document.state().source));
}

bool redrawMasks(EditorDocument& document, std::optional<MaskOperation>& lastMask, MaskStyle style,
                 const foundation::MaskColor& colour, bool pushUndo, bool* redrew)
{
    if (redrew) {
        *redrew = false;
    }
    std::optional<EditorOutcome> copyFailure;
    try {
        if (!document.state().smartRects.isEmpty()) {
            EditorState next = document.state();
            next.smartStyle = style;
            next.smartMaskColor = colour;
            copyFailure = document.commit(next, next.render(), pushUndo);
        } else if (lastMask && isSameImage(lastMask->after, document.state().source)) {
            const MaskOperation stroke = *lastMask;
            // Drawn from the image before the stroke, so changes of look never pile up: solid,
            // then mosaic, then solid again each start from the same pixels.
            const QImage redrawn = redrawStroke(stroke, style, colour);
            // Rendered before anything changes: a failed render leaves state and picture together.
            EditorState next = document.state();
            next.source = redrawn;
            copyFailure = document.commit(next, next.render(), pushUndo);
            // Without the new after image, the next call would find that the source no longer
            // matches and redraw nothing.
            lastMask = MaskOperation{stroke.before, stroke.rects, redrawn};
        } else {
            return true;
        }
        // Set before the copy failure is looked at. A false return with *redrew true therefore
        // means the commit reported a failure, and with *redrew false that an error was thrown.
        if (redrew) {
            *redrew = true;
        }
        if (copyFailure) {
            qCWarning(lcEditor) << "the redrawn masks were not copied:" << copyFailure->badge;
            return false;
        }
    } catch (const foundation::PirkError& error) {
        qCWarning(lcEditor) << "the masks were not redrawn:" << error.message();
        return false;
    }
    return true;
}

} // namespace vq::editor
