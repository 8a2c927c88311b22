#include "app/DocumentRouting.h"

namespace vq::app {

DocumentTaker routeDocumentCommand(DocumentCommand command, const DocumentCandidates& at)
{
    switch (command) {
    case DocumentCommand::undo:
    case DocumentCommand::redo:
        // Typing is undone even while a capture runs.
        if (at.textViewFocused) {
            return DocumentTaker::textView;
        }
        if (at.busy || at.modal) {
            return DocumentTaker::none;
        }
        if (at.editorVisible) {
            return DocumentTaker::editor;
        }
        if (at.comparisonVisible) {
            return DocumentTaker::comparison;
        }
        if (command == DocumentCommand::undo && at.shelfExists && at.shelfCanUndoDiscard) {
            return DocumentTaker::shelf;
        }
        return DocumentTaker::none;
    case DocumentCommand::copy:
        // No busy stop: a selection overlay that measures copies its measurement as the key
        // window, before any of these.
        if (at.textViewFocused) {
            return DocumentTaker::textView;
        }
        if (at.modal) {
            return DocumentTaker::none;
        }
        if (at.editorVisible) {
            return DocumentTaker::editor;
        }
        return at.comparisonVisible ? DocumentTaker::comparison : DocumentTaker::none;
    case DocumentCommand::save:
    case DocumentCommand::saveAs:
        // A text field never takes a save.
        if (at.modal) {
            return DocumentTaker::none;
        }
        if (at.editorVisible) {
            return DocumentTaker::editor;
        }
        // The comparison window has no save-as.
        return command == DocumentCommand::save && at.comparisonVisible ? DocumentTaker::comparison
                                                                        : DocumentTaker::none;
    case DocumentCommand::paste:
        if (at.textViewFocused) {
            return DocumentTaker::textView;
        }
        return at.shelfExists ? DocumentTaker::shelf : DocumentTaker::none;
    }
    return DocumentTaker::none;
}

} // namespace vq::app
