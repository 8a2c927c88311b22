#pragma once

#include <QtGlobal>

namespace vq::app {

// The image commands that the program's windows share, whichever of them has the keyboard.
enum class DocumentCommand : quint8 { undo, redo, copy, save, saveAs, paste };

// Who takes a command.
enum class DocumentTaker : quint8 { none, textView, editor, comparison, shelf };

// What the shell holds when a command arrives.
struct DocumentCandidates {
    bool textViewFocused = false;
    bool busy = false; // a capture runs
    bool modal = false; // an alert or a modal dialog is up
    bool editorVisible = false;
    bool comparisonVisible = false;
    bool shelfExists = false;
    bool shelfCanUndoDiscard = false;
};

// The first candidate that takes command; none when the command is dropped (no sound, no
// message). The editor wins over the comparison window; undo reaches the shelf only when
// neither is visible, and redo never does.
DocumentTaker routeDocumentCommand(DocumentCommand command, const DocumentCandidates& at);

} // namespace vq::app
