#pragma once

#include "annotations/NoteOverlay.h"
#include "annotations/NotePresentation.h"

#include <QImage>
#include <QObject>
#include <QPointer>

#include <optional>

namespace vq::editor {

class ImageCanvas;

// The two click-through layers over the editor's canvas: the shapes and notes, and above them
// the mask patches. Both cover the canvas and draw in image pixels at the canvas's zoom and
// scroll position, so what they show stays sharp at any zoom. Main thread.
class CanvasOverlays : public QObject {
    Q_OBJECT
public:
    explicit CanvasOverlays(ImageCanvas* canvas);
    ~CanvasOverlays() override;

    annotations::NoteOverlay* notes() const { return m_notes; }
    annotations::NoteOverlay* masks() const { return m_masks; }

    // The overlays' content and the canvas's base beneath them; enabled false hides what they
    // draw (colour picking and text selection look at the flat image).
    void present(const std::optional<annotations::NotePresentation>& presentation, const std::optional<QImage>& base,
                 bool enabled);
    // Redraws both (after a zoom, a scroll or a resize they follow the canvas themselves).
    void update();
    // Drops the content and the base when the window closes.
    void clear();

private:
    void follow();

    QPointer<ImageCanvas> m_canvas;
    QPointer<annotations::NoteOverlay> m_notes;
    QPointer<annotations::NoteOverlay> m_masks;
};

} // namespace vq::editor
