#pragma once

#include "annotations/NoteAnnotation.h"
#include "annotations/NoteDecoration.h"
#include "annotations/NoteModes.h"
#include "annotations/NotePreview.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QUuid>

#include <functional>
#include <optional>

class QKeyEvent;

namespace vq::annotations {

class NoteCanvasHost;
class NotePreview;
class NoteStore;

// Lets the user add, edit, move, aim, confirm and delete the notes of one image. It owns no
// notes: the store keeps the list and is asked for every change; what else happens leaves as
// signals. At most one draft (the note being typed, edited, moved or aimed) and one selection.
// Points are image pixels. Main thread.
class NoteInteraction : public QObject {
    Q_OBJECT
public:
    using Mode = NoteMode;

    // The views are made here, hidden; the host parents them over its canvas (the decoration
    // below the preview) and keeps the host pointer valid or clears it with setHost(nullptr).
    explicit NoteInteraction(NoteCanvasHost* host, QObject* parent = nullptr);
    ~NoteInteraction() override;

    void setHost(NoteCanvasHost* host) { m_host = host; }
    // Kept valid by the owner or cleared with setStore(nullptr); without one there are no notes
    // and every change is taken as stored.
    void setStore(NoteStore* store) { m_store = store; }
    NotePreview* preview() const { return m_preview; }
    NoteDecoration* decoration() const { return m_decoration; }

    Mode mode() const { return notemode::modeOf(m_state); }
    // The note being typed, edited, moved or aimed.
    std::optional<annotations::NoteAnnotation> draft() const;
    const std::optional<QUuid>& selectedID() const { return m_selectedID; }
    std::optional<annotations::NoteAnnotation> selectedNote() const;
    bool enabled() const { return m_enabled; }
    double fontScale() const { return m_fontScale; }
    QColor textColor() const { return m_textColor; }
    bool handleHovered() const { return idleHover().handle; }
    bool tipHovered() const { return idleHover().tip; }
    bool bodyHovered() const { return idleHover().body; }

    // Commands.
    void setEnabled(bool enabled);
    void beginDraft(const QColor& leaderColor);
    void beginEditInPlace(const NoteAnnotation& note);
    // True when no draft is left (stored, deleted, discarded or none); false when it stays open.
    bool finishDraft();
    void cancelDraft();
    // Leaves no note selected (the host's history moved the notes under the selection).
    void deselect();
    void confirmFromPill();
    void cancelOrDeleteFromPill();
    // The note the confirm pill belongs to, and whether it is edited in place.
    std::optional<std::pair<annotations::NoteAnnotation, bool>> pillTarget() const;
    // A key for the notes first; true when taken. typeToStart: the note tool is the active tool.
    bool handleKey(QKeyEvent* event, bool typeToStart);
    void textDidChange();
    void layoutPreview();
    void refreshDecoration();

    // Font size and colours of the draft, else the selected note, else of new notes.
    double currentFontSize() const;
    double currentFontScale() const;
    void setFontScale(double scale);
    void stepFontSize(int direction);
    QColor currentTextColor() const;
    void setTextColor(const QColor& colour, bool quiet);
    void cycleTextColor();
    void setLeaderColor(const QColor& colour);

    // Pointer gestures, image pixels.
    void pointerMoved(QPointF p);
    void pointerExited();
    bool needsPointerTracking() const;
    std::optional<Qt::CursorShape> cursor() const;
    bool mouseDown(QPointF p, int clickCount);
    bool mouseDragged(QPointF p);
    bool mouseUp();

    // Whether the text has a character that types something (not a control or function key).
    static bool hasPrintableCharacters(const QString& text);

Q_SIGNALS:
    // A stored note became the draft: whoever draws the notes leaves it out until noteRestored.
    void noteExcluded(const QUuid& id);
    void noteRestored();
    // A badge text (already in the user's language) and its tone: 0 neutral, 1 progress,
    // 2 success, 3 undone.
    void hintPosted(const QString& text, int tone);
    // A gesture began on a note.
    void activated();
    // The draft, the selection or the hover changed what the note views show.
    void displayChanged();
    void typingStarted();
    void fontSizeChanged(double scale, double size);

private:
    template <class M>
    M* as()
    {
        return std::get_if<M>(&m_state);
    }
    template <class M>
    const M* as() const
    {
        return std::get_if<M>(&m_state);
    }
    // Every mode change goes through here (notemode::mayFollow lists them).
    void enter(notemode::State next);
    NoteAnnotation* draftNote();
    const NoteAnnotation* draftNote() const;
    std::optional<annotations::NoteAnnotation> originalNote() const;
    notemode::Hover idleHover() const;

    QSizeF imageSize() const;
    double viewScale() const;
    void hint(const char* key, int tone);
    QList<annotations::NoteAnnotation> notes() const;
    bool storeNote(const NoteAnnotation& note);
    bool deleteNote(const QUuid& id);
    void clearHover();
    // Removes the selected note from the store and leaves no selection or hover behind.
    void deleteSelected();
    void removeLeader(const NoteAnnotation& note);
    void beginPointerDrag(const NoteAnnotation& note, QPointF p, bool setTip);
    void applyFontSize(double size);
    void readDefaults();
    void focusInput();
    void focusCanvas();
    void updateHoverTracking();
    void invalidateCursor();
    std::optional<annotations::NoteAnnotation> noteWithID(const QUuid& id) const;

    NoteCanvasHost* m_host;
    NoteStore* m_store = nullptr;
    QPointer<NotePreview> m_preview;
    QPointer<NoteDecoration> m_decoration;
    double m_fontScale = 1;
    QColor m_textColor = Qt::white;
    notemode::State m_state;
    std::optional<QUuid> m_selectedID; // kept across the modes
    bool m_enabled = false;
};

} // namespace vq::annotations
