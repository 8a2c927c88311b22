#include "editor/canvas/CanvasOverlays.h"

#include "annotations/NoteOverlay.h"
#include "editor/canvas/ImageCanvas.h"
#include "foundation/Weakly.h"

#include <QTransform>

#include <algorithm>

namespace vq::editor {

CanvasOverlays::CanvasOverlays(ImageCanvas* canvas)
    : QObject(canvas), m_canvas(canvas), m_notes(new annotations::NoteOverlay(canvas)),
      m_masks(new annotations::NoteOverlay(canvas))
{
    m_notes->setObjectName(QStringLiteral("vorquell-note-overlay"));
    m_masks->setObjectName(QStringLiteral("vorquell-mask-overlay"));
    m_masks->setMasksOnly(true);
    // Image pixels into the canvas's coordinates at its zoom and scroll position.
    const auto toCanvas = foundation::weaklyOr(*canvas, QTransform(), [](ImageCanvas& shown) {
        if (shown.image().isNull()) {
            return QTransform();
        }
        const QRectF r = shown.imageRect();
        const QSizeF size = shown.image().size();
        return QTransform(r.width() / std::max(size.width(), 1.0), 0, 0, r.height() / std::max(size.height(), 1.0),
                          r.x(), r.y());
    });
    for (annotations::NoteOverlay* overlay : {m_notes.data(), m_masks.data()}) {
        overlay->setCanvas(canvas, toCanvas);
        overlay->setGeometry(canvas->rect());
        overlay->hide();
    }
    // Lowest of the canvas's children: the note being typed, the watermark and stitch views lie
    // above the shapes and notes; the masks lie right above the notes, as they do in the image.
    m_masks->lower();
    m_notes->lower();
    connect(canvas, &ImageCanvas::imageRectChanged, this, &CanvasOverlays::follow);
}

CanvasOverlays::~CanvasOverlays() = default;

void CanvasOverlays::follow()
{
    if (!m_canvas) {
        return;
    }
    for (annotations::NoteOverlay* overlay : {m_notes.data(), m_masks.data()}) {
        if (overlay) {
            overlay->setGeometry(m_canvas->rect());
            overlay->update();
        }
    }
}

void CanvasOverlays::present(const std::optional<annotations::NotePresentation>& presentation,
                             const std::optional<QImage>& base, bool enabled)
{
    if (!m_canvas || !m_notes || !m_masks) {
        return;
    }
    for (annotations::NoteOverlay* overlay : {m_notes.data(), m_masks.data()}) {
        overlay->setPresentation(presentation);
        overlay->setOverlayEnabled(enabled);
        // Hidden while there is nothing to draw, so a plain image repaints its canvas alone.
        overlay->setVisible(enabled && presentation.has_value());
    }
    m_canvas->setPresentationBase(base);
    update();
}

void CanvasOverlays::update()
{
    for (annotations::NoteOverlay* overlay : {m_notes.data(), m_masks.data()}) {
        if (overlay) {
            overlay->update();
        }
    }
}

void CanvasOverlays::clear()
{
    for (annotations::NoteOverlay* overlay : {m_notes.data(), m_masks.data()}) {
        if (overlay) {
            overlay->setPresentation(std::nullopt);
            overlay->hide();
        }
    }
    if (m_canvas) {
        m_canvas->setPresentationBase(std::nullopt);
    }
}

} // namespace vq::editor
