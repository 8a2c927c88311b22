#pragma once

#include "editor/EditorHistory.h"
#include "editor/EditorState.h"
#include "foundation/FeedbackEvent.h"

#include <QImage>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace vq::editor {

// What a step asks the window to show: a badge (failure tone when failure is set) and a sound.
struct EditorOutcome {
    QString badge;
    bool failure = false;
    std::optional<foundation::FeedbackEvent> sound;
};

// Where annotate mode started: the live state, what was shown, the card and the undo stack.
struct DocumentSnapshot {
    EditorState state;
    QImage displayed;
    CardTheme cardTheme = CardTheme::none;
    EditorHistoryStack history;
};

// The editor's model without its window: the live editing state, the undo and redo stacks, the
// state the editor opened with, and the displayed image. Every step renders first and changes
// the state only when the render succeeded. Main thread.
class EditorDocument : public QObject {
    Q_OBJECT
public:
    // Puts an image on the clipboard (lazily); throws PirkError on failure. The document's maker
    // hands it in; a document without one (that shares nothing) copies nothing.
    using PasteboardWriter = std::function<void(const QImage&)>;

    // A new edit of image, or a reopened session, copying every change through writer.
    explicit EditorDocument(const QImage& image, PasteboardWriter writer = {},
                            const std::optional<EditorSession>& session = std::nullopt);
    // A document whose undo and redo stacks each keep at most historyBytes of source images.
    EditorDocument(const QImage& image, qint64 historyBytes, PasteboardWriter writer = {});

    // The live state.
    const EditorState& state() const { return m_state; }
    // The colour new masks are drawn in.
    const foundation::MaskColor& maskColor() const { return m_maskColor; }
    void setMaskColor(const foundation::MaskColor& colour) { m_maskColor = colour; }
    // While the window waits for its image or a recognition runs, history steps do nothing.
    bool busy() const { return m_busy; }
    void setBusy(bool busy) { m_busy = busy; }
    // Whether a history step puts the entry's mask style back into the preference; off where
    // entries carry no smart masks (the comparison), so undo leaves the user's choice alone.
    bool restoresMaskStyle() const { return m_restoresMaskStyle; }
    void setRestoresMaskStyle(bool restores) { m_restoresMaskStyle = restores; }

    const QImage& original() const { return m_original; }
    const QImage& displayed() const { return m_displayed; }
    CardTheme cardTheme() const { return m_cardTheme; }
    void setCardTheme(CardTheme theme) { m_cardTheme = theme; }
    const EditorState& entryState() const { return m_entryState; }
    const QImage& entryDisplay() const { return m_entryDisplay; }
    const EditorHistoryStack& history() const { return m_history; }
    const EditorHistoryStack& redoHistory() const { return m_redoHistory; }
    EditorSession session() const { return {m_original, m_state, m_cardTheme}; }

    // Puts image on the clipboard through the writer; throws PirkError on failure. Without a
    // writer nothing is copied.
    void setPasteboardWriter(PasteboardWriter writer) { m_pasteboardWriter = std::move(writer); }
    bool copiesToPasteboard() const { return bool(m_pasteboardWriter); }
    void copyToPasteboard(const QImage& image) const;

    // Saves the live state as the newest undo entry and empties the redo stack.
    void pushUndo();
    // EditorState::render of the live state.
    QImage renderCurrentState() const;
    // Installs image as the displayed image and reports it.
    void setDisplayed(const QImage& image);
    bool isAtEntryState() const;
    // Starts over from image (a stitch composed again): it becomes the original, the entry
    // state and the display; the history is emptied. Does not copy.
    void rebase(const QImage& image);
    // The same for an image that comes with its editing layers: the session's original, state
    // and card, image being what they render to.
    void rebase(const QImage& image, const EditorSession& session);
    // The same, but neither the new image nor the session is reported: an image decoded after
    // the window opened is where editing starts, not an edit (the display still refreshes).
    void rebaseUnreported(const QImage& image, const std::optional<EditorSession>& session = std::nullopt);

    DocumentSnapshot snapshot() const;
    // Nothing changed since the snapshot: the same source image, equal notes, smart masks and
    // card, and as many undo entries (shapes are burned into the source, so they count too).
    bool unchangedSince(const DocumentSnapshot& snapshot) const;
    // Puts the snapshot back: state, card and undo stack; the redo stack is emptied and the
    // snapshot's image displayed. Does not copy.
    void restore(const DocumentSnapshot& snapshot);

    // The history steps of the window's undo, redo, long-press undo and restore original.
    // Each returns what to show; none throws.
    std::optional<EditorOutcome> undo();
    std::optional<EditorOutcome> redo();
    std::optional<EditorOutcome> revertAll();
    std::optional<EditorOutcome> restoreOriginal();

    // Installs a state as a new committed change: renders it, and only on success pushes the
    // undo entry, adopts the state, drops the card and displays and copies the result.
    // Returns the render's error message, or the copy's, as a failure outcome; committed (when
    // given) says whether the state changed.
    // With keepCoveredOnly the undo entry keeps only the pixels the change covered (a shape
    // drawn into the source), unless the replaced source is kept anyway (the opened image);
    // changedWithin, when not empty, holds every pixel the change touched, and only it is
    // compared to find them.
    std::optional<EditorOutcome> commit(const EditorState& changed, bool* committed = nullptr,
                                        bool keepCoveredOnly = false, const QList<QRect>& changedWithin = {});
    // The same for a change its caller rendered already (flat is what changed renders to, so
    // nothing can fail before the state moves): with pushUndo the live state becomes the newest
    // undo entry first (without it the change joins the last entry). Returns the copy's error.
    std::optional<EditorOutcome> commit(const EditorState& changed, const QImage& flat, bool pushUndo);

Q_SIGNALS:
    // The window refreshes canvas, presentation, viewport and toolbar; imageChanged says whether
    // a different image is now shown (inspection mode and its caches go then).
    void displayChanged(const QImage& image, bool imageChanged);
    // A new displayed image (not when the same image is installed again).
    void imageChanged(const QImage& image);
    // The whole session after every display change.
    void sessionChanged(const EditorSession& session);
    // Every history step (the window forgets the last manual mask and the colour panel's pushed
    // flag).
    void historyStepped();

private:
    EditorState m_state;
    foundation::MaskColor m_maskColor;
    bool m_busy = false;
    bool m_restoresMaskStyle = true;
    PasteboardWriter m_pasteboardWriter;
    void adopt(const EditorState& entry);
    std::optional<QString> copyDisplayed();

    bool m_reporting = true;
    QImage m_original;
    QImage m_displayed;
    std::optional<QImage> m_lastShelfImage;
    CardTheme m_cardTheme = CardTheme::none;
    EditorState m_entryState;
    QImage m_entryDisplay;
    CardTheme m_entryCardTheme = CardTheme::none;
    EditorHistoryStack m_history;
    EditorHistoryStack m_redoHistory;
};

// Whether the "redactionStyle" preference is exactly "mosaic" (anything else reads as black).
bool redactionStyleIsMosaic();
void storeRedactionStyle(MaskStyle style);

} // namespace vq::editor
