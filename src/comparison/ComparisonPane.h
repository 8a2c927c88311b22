#pragma once

#include "comparison/PaneOverlays.h"
#include "comparison/model/ZoomablePane.h"
#include "editor/canvas/ImageCanvas.h"
#include "editor/tools/CanvasStrokeCommit.h"
#include "editor/window/ImageViewport.h"

#include <QImage>
#include <QLabel>
#include <QPointer>

#include <memory>
#include <optional>
#include <utility>

class QWidget;

namespace vq::editor {
class EditorDocument;
class EditorNotes;
class EditorOutput;
} // namespace vq::editor

namespace vq::comparison {

// Each pane's undo and redo keep at most this many bytes of source images (and 20 entries).
inline constexpr qint64 kPaneHistoryBytes = 96'000'000;

// One image of the comparison: its views (the zoomable viewport with its canvas, the label
// above it) and its editing state. The document holds the pane's source, notes, shapes and
// its own undo and redo; the views belong to the surface. Main thread.
class ComparisonPane final : public ZoomablePane {
public:
    ComparisonPane(int index, const QImage& image, QWidget* surface);
    ~ComparisonPane() override;

    int index() const { return m_index; }
    editor::ImageCanvas* canvas() const { return m_canvas; }
    editor::ImageViewport* viewport() const { return m_viewport; }
    QLabel* label() const { return m_label; }
    // The shapes and notes drawn over the canvas.
    PaneOverlays& overlays() { return *m_overlays; }
    editor::EditorDocument& document() { return *m_document; }
    const editor::EditorDocument& document() const { return *m_document; }
    const QImage& displayed() const;
    // The note editing on the pane's canvas (made by the surface, which owns its host).
    editor::EditorNotes* notes() const { return m_notes.get(); }
    void setNotes(std::unique_ptr<editor::EditorNotes> notes);
    // Copy-free saving of the displayed image (made by the surface, which is its host).
    editor::EditorOutput* output() const { return m_output.get(); }
    void setOutput(std::unique_ptr<editor::EditorOutput> output);
    // The last mask, while it may still change its look: set by each committed stroke (none
    // for a shape), forgotten on every undo or redo.
    const std::optional<editor::MaskOperation>& lastMaskOperation() const { return m_lastMaskOperation; }
    void setLastMaskOperation(std::optional<editor::MaskOperation> operation)
    {
        m_lastMaskOperation = std::move(operation);
    }
    void forgetMaskOperation() { m_lastMaskOperation.reset(); }
    // Redraws the last mask (else every mask the pane's state can restyle) in style and colour;
    // false when that fails, the pane unchanged.
    bool restyleMasks(editor::MaskStyle style, const foundation::MaskColor& colour, bool pushUndo,
                      bool* redrew = nullptr);

    // Until its image is decoded the pane holds a stand-in of the image's size and draws a
    // reduced picture over the whole image rectangle; nothing is edited meanwhile.
    void showReduced(const QImage& reduced);
    bool waiting() const { return m_waiting; }
    // The decoded image takes the stand-in's place as the pane's start (no undo entry, nothing
    // reported as changed) and the reduced picture goes.
    void adoptDecoded(const QImage& image);

    // "图片 {n} · {w} × {h}" for the displayed image.
    QString labelText() const;
    void refreshLabel();

    // ZoomablePane.
    double magnification() const override;
    double actualPixelMagnification() const override;
    void fitOwn() override;
    void zoomAboutCentre(double magnification) override;
    void centreOnImage() override;

    // Drops the views' callbacks, the notes and every image.
    void teardown();

private:
    int m_index;
    QPointer<editor::ImageCanvas> m_canvas;
    QPointer<editor::ImageViewport> m_viewport;
    QPointer<QLabel> m_label;
    std::unique_ptr<editor::EditorDocument> m_document;
    std::unique_ptr<editor::EditorNotes> m_notes;
    std::unique_ptr<editor::EditorOutput> m_output;
    std::unique_ptr<PaneOverlays> m_overlays;
    std::optional<editor::MaskOperation> m_lastMaskOperation;
    bool m_waiting = false;
};

} // namespace vq::comparison
