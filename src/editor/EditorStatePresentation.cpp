#include "editor/EditorStatePresentation.h"

#include "editor/EditorLog.h"
#include "editor/tools/ShapeDrawing.h"
#include "foundation/PirkError.h"

#include <QPainter>

namespace vq::editor {

namespace {

bool hasOverlayContent(const EditorState& state)
{
    return !state.notes.isEmpty() || !state.smartRects.isEmpty() || state.shapePresentation.has_value();
}

// The masked areas cut from what the flattened image shows there, a little wider than the mask
// as its edge is drawn, so masks keep covering the shapes and notes drawn beneath them.
QList<annotations::NotePresentation::Patch> maskPatches(const EditorState& state, const QImage& patchSource)
{
    QList<QRectF> rects;
    if (state.shapePresentation) {
        rects = state.shapePresentation->rects;
    }
    rects += state.smartRects;
    QList<annotations::NotePresentation::Patch> patches;
    const QRect bounds = patchSource.rect();
    for (const QRectF& rect : rects) {
        const QRect piece = rect.adjusted(-6, -4, 6, 4).toAlignedRect().intersected(bounds);
        if (!piece.isEmpty()) {
            patches.append({QRectF(piece), patchSource.copy(piece)});
        }
    }
    return patches;
}

} // namespace

StatePresentation presentState(const EditorState& state, const PresentationInputs& inputs)
{
    StatePresentation shown;
    // A card or a stitch preview is another picture than the state's: it is shown as it is.
    const bool ofState = inputs.cardTheme == CardTheme::none && inputs.displayed.size() == state.source.size();
    const bool live = ofState && hasOverlayContent(state);
    if (live) {
        QImage patchSource = inputs.displayed;
        const bool hasMasks =
            !state.smartRects.isEmpty() || (state.shapePresentation && !state.shapePresentation->rects.isEmpty());
        // The watermark overlay draws the applied mark above the patches: cut them without it,
        // or it would show twice inside the masked areas.
        if (state.watermark && hasMasks && inputs.renderWithoutWatermark) {
            try {
                patchSource = inputs.renderWithoutWatermark();
            } catch (const foundation::PirkError& error) {
                qCWarning(lcEditor) << "the masks' patches are cut from the watermarked image:" << error.message();
            }
        }
        annotations::NotePresentation presentation;
        presentation.imageSize = QSizeF(patchSource.size());
        for (const annotations::NoteAnnotation& note : state.notes) {
            if (!inputs.excludedNote || note.id != *inputs.excludedNote) {
                presentation.notes.append(note);
            }
        }
        presentation.patches = maskPatches(state, patchSource);
        if (state.shapePresentation) {
            for (const ShapeAnnotation& shape : state.shapePresentation->shapes) {
                presentation.shapes.append(
                    [shape](QPainter& painter, QSizeF size) { drawShape(painter, shape, size); });
            }
        }
        shown.overlay = std::move(presentation);
    }
    if (!inputs.inspecting && ofState && (shown.overlay || state.watermark || inputs.watermarkDraftOpen)) {
        shown.base = state.shapePresentation ? state.shapePresentation->base : state.source;
    }
    return shown;
}

} // namespace vq::editor
