#pragma once

#include "annotations/NotePresentation.h"

#include <QPointer>
#include <QTransform>
#include <QWidget>

#include <functional>
#include <optional>

namespace vq::annotations {

// The live view of notes over an image canvas: draws a presentation (shapes and notes, or only
// the mask patches) in the canvas's image space, clipped to the canvas's rounded image area, with
// the decoration of the note being edited on top. Clicks pass through to the views beneath.
// The owner keeps it over the canvas, replaces the presentation whole and asks for repaints.
class NoteOverlay : public QWidget {
    Q_OBJECT
public:
    explicit NoteOverlay(QWidget* parent = nullptr);

    // The canvas whose image space the overlay draws in (held weakly), and how canvas units
    // (image pixels) map into the canvas widget's own coordinates (its zoom; identity when unset).
    void setCanvas(QWidget* canvas, std::function<QTransform()> canvasToWidget = {});
    QWidget* canvas() const { return m_canvas; }

    void setPresentation(std::optional<NotePresentation> presentation);
    const std::optional<NotePresentation>& presentation() const { return m_presentation; }

    // The edited note's selection border and handles, drawn in image pixels above the notes;
    // its owner guards what the function refers to. Hidden decorations are not drawn.
    void setDecoration(std::function<void(QPainter&)> decoration) { m_decoration = std::move(decoration); }
    void setDecorationHidden(bool hidden) { m_decorationHidden = hidden; }

    bool isOverlayEnabled() const { return m_enabled; }
    void setOverlayEnabled(bool enabled) { m_enabled = enabled; }
    bool masksOnly() const { return m_masksOnly; }
    void setMasksOnly(bool masksOnly) { m_masksOnly = masksOnly; }

    // Draws what the overlay shows with the painter in the overlay's coordinates.
    void drawContents(QPainter& painter) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<QWidget> m_canvas;
    std::function<QTransform()> m_canvasToWidget;
    std::optional<NotePresentation> m_presentation;
    std::function<void(QPainter&)> m_decoration;
    bool m_decorationHidden = false;
    bool m_enabled = true;
    bool m_masksOnly = false;
};

} // namespace vq::annotations
