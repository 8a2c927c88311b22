#pragma once

#include "editor/NoteAnnotation.h"
#include "editor/WatermarkMark.h"

#include <QImage>
#include <QList>

#include <functional>

namespace vq {

// The drawing of notes and watermarks belongs to the annotations unit; the render pipeline
// calls it through these two functions, which draw nothing until they are set.
struct EditorRenderPasses {
    // Draws notes over bitmap (the size of image, already holding it).
    std::function<void(QImage& bitmap, const QImage& image, const QList<NoteAnnotation>& notes)> drawNotes;
    // Draws the mark over bitmap (already holding the image), top-left origin.
    std::function<void(QImage& bitmap, const WatermarkMark& mark)> drawWatermark;
};

// Main thread, like the renders that read them.
void setEditorRenderPasses(EditorRenderPasses passes);
const EditorRenderPasses& editorRenderPasses();

} // namespace vq
