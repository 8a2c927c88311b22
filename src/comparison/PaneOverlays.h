#pragma once

#include "annotations/NoteOverlay.h"
#include "annotations/NotePresentation.h"
#include "editor/EditorState.h"

#include <QImage>
#include <QPointer>
#include <QUuid>

#include <optional>

class QWidget;

namespace vq::editor {
class ImageCanvas;
} // namespace vq::editor

namespace vq::comparison {

// What a pane's overlays draw for its state while it shows image (the pane's displayed image,
// of the source's size): the committed shapes and the notes (less the one edited in place) as
// vectors, and the areas of the masks laid since the first shape cut from image, so those masks
// still cover the shapes. Nothing when the pane has neither notes nor shapes, or image is of
// another size.
std::optional<annotations::NotePresentation> panePresentation(const editor::EditorState& state, const QImage& image,
                                                              const std::optional<QUuid>& excluded);

// The two click-through layers over a pane's canvas: shapes and notes, then the mask pieces.
// While they draw, the canvas shows the image before the first shape (or the source) beneath,
// so shapes and notes stay sharp at every zoom. Main thread.
class PaneOverlays {
public:
    PaneOverlays(editor::ImageCanvas* canvas, QWidget* viewport);

    annotations::NoteOverlay* notes() const { return m_notes; }
    annotations::NoteOverlay* masks() const { return m_masks; }

    // Over the whole viewport.
    void setGeometry(const QRect& rect);
    void present(const editor::EditorState& state, const QImage& image,
                 const std::optional<QUuid>& excluded = std::nullopt);
    // After a zoom or a scroll.
    void update();
    void clear();

private:
    QPointer<editor::ImageCanvas> m_canvas;
    QPointer<annotations::NoteOverlay> m_notes;
    QPointer<annotations::NoteOverlay> m_masks;
};

} // namespace vq::comparison
