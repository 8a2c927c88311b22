#pragma once

#include "editor/EditorDocument.h"
#include "foundation/Pasteboard.h"

#include <optional>

namespace vq::editor {

// Where annotate mode began, so that every change made in it can be given up again: the
// document (state, image shown, card, undo stack) and the clipboard as they were.
class AnnotationRestorePoint {
public:
    // Records the start; the clipboard only when asked (a note started outside annotate mode
    // keeps the clipboard snapshot it had).
    void record(const EditorDocument& document, bool withPasteboard);
    // Annotate mode ended keeping the edits.
    void forget();
    bool hasSnapshot() const { return m_document.has_value(); }

    struct Abandoned {
        EditorOutcome outcome;
        bool restored = false; // the document went back (and was displayed again)
    };
    // Gives annotate mode up: when something changed since the start, the document, the undo
    // stack (the redo stack emptied) and the clipboard go back to it; otherwise the clipboard is
    // left alone. The snapshots are dropped either way.
    Abandoned abandon(EditorDocument& document);

private:
    std::optional<DocumentSnapshot> m_document;
    std::optional<foundation::PasteboardSnapshot> m_pasteboard;
};

} // namespace vq::editor
