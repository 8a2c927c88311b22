/*
 * Holds the one set of note and watermark drawing functions that renders call, and lets it be
 * replaced or put back to the annotations unit's drawing.
 */
#include "editor/RenderPasses.h"

#include "annotations/NoteDrawing.h"
#include "annotations/WatermarkDrawing.h"

#include <QPainter>

namespace vq::editor {

namespace {

// The annotations unit's own drawing, unless a test installed other passes.
EditorRenderPasses annotationPasses()
{
    EditorRenderPasses passes;
    passes.drawNotes = [](QImage& bitmap, const QImage&, const QList<annotations::NoteAnnotation>& notes) {
        drawNotes(bitmap, notes);
    };
    passes.drawWatermark = [](QImage& bitmap, const annotations::WatermarkMark& mark) {
        QPainter painter(&bitmap);
        drawWatermark(painter, mark, bitmap.width(), bitmap.height());
    };
    return passes;
}

// Built on first use. The reference handed out by editorRenderPasses is to this same object, so a
// later replacement shows through it.
EditorRenderPasses& passes()
{
    static EditorRenderPasses installed = annotationPasses();
    return installed;
}

} // namespace

void setEditorRenderPasses(EditorRenderPasses newPasses)
{
    passes() = std::move(newPasses);
}

void restoreEditorRenderPasses()
{
    passes() = annotationPasses();
}

const EditorRenderPasses& editorRenderPasses()
{
    return passes();
}

} // namespace vq::editor
