/*
 * Turns an editor state into vector drawings laid over an image canvas. panePresentation picks
 * what to draw, present hands that one result to two stacked overlays and gives the canvas a
 * matching base image, and clear undoes both. The canvas and the overlays are held through
 * QPointers, so the methods cope with widgets that have already been destroyed. One mapping from
 * image pixels to canvas coordinates, built in the constructor, serves both overlays.
 */
#include "comparison/PaneOverlays.h"

#include "annotations/NoteOverlay.h"
#include "editor/canvas/ImageCanvas.h"
#include "editor/tools/ShapeDrawing.h"
#include "foundation/Weakly.h"

#include <QPainter>

#include <algorithm>

namespace vq::comparison {

std::optional<annotations::NotePresentation> panePresentation(const editor::EditorState& state, const QImage& image,
                                                              const std::optional<QUuid>& excluded)
{
    // Note positions and mask pieces are in source pixels, so an image of another size gives no
    // drawing instead of a misplaced one.
    if ((state.notes.isEmpty() && !state.shapePresentation) || image.size() != state.source.size()) {
        return std::nullopt;
    }
    annotations::NotePresentation presentation;
    presentation.imageSize = QSizeF(image.size());
    for (const annotations::NoteAnnotation& note : state.notes) {
        // When the excluded note is the only one, the result still has a value, so the overlays
        // stay visible and the canvas keeps its base.
        if (!excluded || note.id != *excluded) {
            presentation.notes.append(note);
        }
    }
    if (const auto& shapes = state.shapePresentation) {
        for (const editor::ShapeAnnotation& shape : shapes->shapes) {
            // The shape is captured by value, so the callback does not depend on state living on.
            presentation.shapes.append(
                [shape](QPainter& painter, QSizeF size) { editor::drawShape(painter, shape, size); });
        }
        const QRect bounds = image.rect();
        for (const QRectF& rect : shapes->rects) {
            // A little wider than the mask, as its edge is drawn.
            const QRect piece = rect.adjusted(-6, -4, 6, 4).toAlignedRect().intersected(bounds);
            // A mask outside the image must be skipped: its intersection is a null rectangle, for
            // which QImage::copy returns the whole image.
            if (!piece.isEmpty()) {
                presentation.patches.append({QRectF(piece), image.copy(piece)});
            }
        }
    }
    return presentation;
}

PaneOverlays::PaneOverlays(editor::ImageCanvas* canvas, QWidget* viewport)
    : m_canvas(canvas), m_notes(new annotations::NoteOverlay(viewport)), m_masks(new annotations::NoteOverlay(viewport))
{
    m_masks->setMasksOnly(true);
    // Image pixels into the canvas's coordinates at its zoom and scroll position.
    const auto toCanvas = foundation::weaklyOr(*canvas, QTransform(), [](editor::ImageCanvas& shown) {
        if (shown.image().isNull()) {
            return QTransform();
        }
        const QRectF r = shown.imageRect();
        const QSizeF size = shown.image().size();
        // A 200 x 100 image shown at (10, 20) in 400 x 200 gives scale 2, so pixel (50, 50) lands
        // on (110, 120).
        return QTransform(r.width() / std::max(size.width(), 1.0), 0, 0, r.height() / std::max(size.height(), 1.0),
                          r.x(), r.y());
    });
    for (annotations::NoteOverlay* overlay : {m_notes.data(), m_masks.data()}) {
        overlay->setCanvas(canvas, toCanvas);
        // Each raise goes to the top, so the list order leaves the masks above the notes and
        // shapes.
        overlay->raise();
        overlay->hide();
    }
}

void PaneOverlays::setGeometry(const QRect& rect)
{
    for (annotations::NoteOverlay* overlay : {m_notes.data(), m_masks.data()}) {
        if (overlay) {
            overlay->setGeometry(rect);
        }
    }
}

void PaneOverlays::present(const editor::EditorState& state, const QImage& image, const std::optional<QUuid>& excluded)
{
    if (!m_notes || !m_masks || !m_canvas) {
        return;
    }
    const std::optional<annotations::NotePresentation> presentation = panePresentation(state, image, excluded);
    m_notes->setPresentation(presentation);
    m_masks->setPresentation(presentation);
    // Hidden while there is nothing to draw, so a plain pane repaints its canvas alone.
    m_notes->setVisible(presentation.has_value());
    m_masks->setVisible(presentation.has_value());
    if (presentation) {
        m_canvas->setPresentationBase(state.shapePresentation ? state.shapePresentation->base : state.source);
    } else {
        m_canvas->setPresentationBase(std::nullopt);
    }
    update();
}

void PaneOverlays::update()
{
    for (annotations::NoteOverlay* overlay : {m_notes.data(), m_masks.data()}) {
        if (overlay) {
            overlay->update();
        }
    }
}

void PaneOverlays::clear()
{
    for (annotations::NoteOverlay* overlay : {m_notes.data(), m_masks.data()}) {
        if (overlay) {
            overlay->setPresentation(std::nullopt);
            // Only the constructor attaches a canvas here, so the overlays stay detached after
            // this.
            overlay->setCanvas(nullptr);
        }
    }
    if (m_canvas) {
        m_canvas->setPresentationBase(std::nullopt);
    }
}

} // namespace vq::comparison
