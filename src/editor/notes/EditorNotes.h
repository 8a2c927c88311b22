#pragma once

#include "annotations/NoteAnnotation.h"
#include "annotations/NoteCanvasHost.h"
#include "annotations/NoteConfirmPill.h"
#include "annotations/NoteStore.h"
#include "editor/canvas/CanvasNoteInput.h"

#include <QPointer>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

class QKeyEvent;

namespace vq::annotations {
class NoteConfirmPill;
class NoteInteraction;
} // namespace vq::annotations

namespace vq::editor {

class EditorDocument;
class ImageCanvas;

// What the notes need of their editor window.
struct EditorNotesHost {
    std::function<EditorDocument*()> document;
    std::function<bool()> busy;
    std::function<void(const QString& text, bool failure, int tone)> showBadge;
    // Hides the badge (unless it shows a failure) and the toolbar's tooltip.
    std::function<void()> quietBadge;
    // A gesture began on a note: annotate mode with the note tool.
    std::function<void()> activateNoteTool;
    std::function<void()> refreshToolbar;
    std::function<void()> focusWindow;
    // Where the confirm pill may lie (pill parent's coordinates); the whole parent less 8 points
    // without it.
    std::function<QRectF()> pillArea;
    // Where the pill goes beside a note's bubble and its leader's bounds; placeNoteConfirmPill
    // without it.
    std::function<QRectF(const QRectF& bubble, const std::optional<QRectF>& leader, QSizeF pill, double gap,
                         const QRectF& area)>
        pillFrame;
    // Set where the host draws the notes over the canvas itself: told which note is edited in
    // place (none once it is back); the notes then leave the canvas's picture alone.
    std::function<void(const std::optional<QUuid>& excluded)> presentExcluding;
    // The badge once a note is placed; the editor's own hint when empty.
    QString placedBadge;
};

// The editor's notes: the note interaction over the editor's canvas, its editing views laid
// over the canvas, the confirm pill on the surface, and the stored notes changed through the
// document (one undo step per change). Main thread.
class EditorNotes : public annotations::NoteCanvasHost, public annotations::NoteStore, public CanvasNoteInput {
public:
    EditorNotes(ImageCanvas* canvas, QWidget* pillParent, EditorNotesHost host);
    ~EditorNotes() override;

    annotations::NoteInteraction& interaction() { return *m_interaction; }
    annotations::NoteConfirmPill* pill() const { return m_pill; }
    // Places (or hides) the confirm pill for the interaction's target note.
    void placePill();
    // The bubble of the note selected or edited in place, in the pill parent's coordinates; none
    // without such a note.
    std::optional<QRectF> shownNoteBubble() const;
    // After a zoom, scroll or resize: the editing views and the pill follow the image.
    void realign();
    // Drops the interaction's connections, its store and views when the window closes.
    void teardown();

    // The document's notes, changed one undo step at a time; refused while the editor is busy.
    QList<annotations::NoteAnnotation> notes() const override;
    bool storeNote(const annotations::NoteAnnotation& note) override;
    bool deleteNote(const QUuid& id) override;

    QSizeF imageSize() const override;
    QTransform imageToView() const override;
    double viewScale() const override;
    QRectF visibleImageRect() const override;
    std::optional<QPointF> pointerImagePoint() const override;
    QColor ink() const override;
    bool noteToolActive() const override;
    void updateHoverTracking() override;
    void invalidateCursor() override;
    void focusInput(QWidget* input) override;
    void focusCanvas() override;

    bool notePress(QPointF p, int clicks) override;
    bool noteDrag(QPointF p) override;
    bool noteRelease() override;
    void noteHover(QPointF p) override;
    void noteExit() override;
    std::optional<Qt::CursorShape> noteCursor() const override;
    bool noteNeedsTracking() const override;

private:
    void wire();
    void exclude(const QUuid& id);
    void restore();

    QPointer<ImageCanvas> m_canvas;
    QPointer<annotations::NoteConfirmPill> m_pill;
    EditorNotesHost m_host;
    std::unique_ptr<annotations::NoteInteraction> m_interaction;
};

} // namespace vq::editor
