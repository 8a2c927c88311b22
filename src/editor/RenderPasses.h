#pragma once

#include "annotations/NoteAnnotation.h"
#include "annotations/WatermarkTypes.h"

#include <QImage>
#include <QList>

#include <functional>

namespace vq::editor {

// The drawing of notes and watermarks belongs to the annotations unit; the render pipeline
// calls it through these two functions (the annotations unit's drawing unless replaced).
struct EditorRenderPasses {
    // Draws notes over bitmap (the size of image, already holding it).
    std::function<void(QImage& bitmap, const QImage& image, const QList<annotations::NoteAnnotation>& notes)> drawNotes;
    // Draws the mark over bitmap (already holding the image), top-left origin.
    std::function<void(QImage& bitmap, const annotations::WatermarkMark& mark)> drawWatermark;
};

// Main thread, like the renders that read them.
void setEditorRenderPasses(EditorRenderPasses passes);
// Puts the annotations unit's drawing back.
void restoreEditorRenderPasses();
const EditorRenderPasses& editorRenderPasses();

} // namespace vq::editor
