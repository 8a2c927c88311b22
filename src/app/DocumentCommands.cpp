/*
 * Carries a key press to the window that should act on it. eventFilter() names the command with
 * commandForKey(), leaves it alone if windowTakesItsOwnKeys(), and otherwise calls perform(). That
 * collects the present state in candidates(), lets routeDocumentCommand choose the taker and runs
 * the command there. The taker it returns decides whether the key press goes on to the widget.
 */
#include "app/DocumentCommands.h"

#include "app/AppLog.h"
#include "app/CaptureEntry.h"
#include "app/ComparisonWiring.h"
#include "app/EditorWiring.h"
#include "app/ShellPeers.h"
#include "app/ShellPorts.h"
#include "app/StatusMenu.h"
#include "comparison/ComparisonSurface.h"
#include "skin/FloatingWindow.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace vq::app {

namespace {

bool isTextView(const QWidget* widget)
{
    // A focused spin box is listed itself because its inner line edit hands the focus to it. With
    // no focus widget each cast gives null, so the answer is false.
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget)
        || qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget);
}

bool shown(const QWidget* window)
{
    return window && window->isVisible();
}

} // namespace

DocumentCommands::DocumentCommands(CaptureEntry& captures, ComparisonWiring& comparisons, EditorWiring& editors,
                                   StatusMenu& menu, ShellPeers& peers)
    : m_captures(captures), m_comparisons(comparisons), m_editors(editors), m_menu(menu), m_peers(peers)
{
}

std::optional<DocumentCommand> DocumentCommands::commandForKey(const QKeyEvent& event)
{
    // The keypad flag is dropped and the rest must match exactly: Ctrl+Alt+Z names no command, so
    // AltGr combinations reported as Ctrl+Alt still type their character.
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    const bool shift = modifiers == (Qt::ControlModifier | Qt::ShiftModifier);
    if (modifiers != Qt::ControlModifier && !shift) {
        return std::nullopt;
    }
    switch (event.key()) {
    case Qt::Key_Z:
        return shift ? DocumentCommand::redo : DocumentCommand::undo;
    case Qt::Key_S:
        return shift ? DocumentCommand::saveAs : DocumentCommand::save;
    case Qt::Key_C:
        // Wrapped in std::optional because nullopt and a bare enum value have no common type for
        // the conditional.
        return shift ? std::nullopt : std::optional(DocumentCommand::copy);
    case Qt::Key_V:
        return shift ? std::nullopt : std::optional(DocumentCommand::paste);
    default:
        return std::nullopt;
    }
}

// Read afresh for each command, nothing is cached, so perform() can rely on the windows and the
// shelf reported here still being current.
DocumentCandidates DocumentCommands::candidates() const
{
    DocumentCandidates at;
    at.textViewFocused = isTextView(QApplication::focusWidget());
    at.busy = m_captures.isBusy();
    at.modal = QApplication::activeModalWidget() != nullptr;
    const editor::Editor* editor = m_editors.current();
    at.editorVisible = editor && shown(editor->window());
    const comparison::ComparisonController* comparison = m_comparisons.current();
    at.comparisonVisible = comparison && shown(comparison->window());
    const ShelfPort* shelf = m_peers.shelf();
    at.shelfExists = shelf != nullptr;
    at.shelfCanUndoDiscard = shelf && shelf->canUndoDiscard();
    return at;
}

// For example, undo with no text field focused, no capture or modal dialog, both windows hidden
// and a discard to take back goes to the shelf.
DocumentTaker DocumentCommands::perform(DocumentCommand command)
{
    const DocumentTaker taker = routeDocumentCommand(command, candidates());
    qCDebug(lcApp) << "document command" << int(command) << "taken by" << int(taker);
    // Also done when there is no shelf and nobody takes the paste.
    if (command == DocumentCommand::paste && taker != DocumentTaker::textView) {
        m_menu.cancelPendingPresentation();
        m_menu.dismiss();
    }
    switch (taker) {
    case DocumentTaker::none:
    case DocumentTaker::textView: // the focused field keeps its own editing keys
        break;
    case DocumentTaker::editor: {
        // Not null here: the editor is chosen only when candidates() found its window visible. The
        // same holds for the comparison controller below.
        editor::Editor* editor = m_editors.current();
        switch (command) {
        case DocumentCommand::undo:
            editor->undo();
            break;
        case DocumentCommand::redo:
            editor->redo();
            break;
        case DocumentCommand::copy:
            editor->copy();
            break;
        case DocumentCommand::save:
            editor->save();
            break;
        case DocumentCommand::saveAs:
            editor->saveAs();
            break;
        // Routing never sends a paste to the editor; the case only completes the switch.
        case DocumentCommand::paste:
            break;
        }
        break;
    }
    case DocumentTaker::comparison: {
        comparison::ComparisonSurface* surface = m_comparisons.current()->surface();
        switch (command) {
        case DocumentCommand::undo:
            surface->undo();
            break;
        case DocumentCommand::redo:
            surface->redo();
            break;
        case DocumentCommand::copy:
            surface->copyActiveImage();
            break;
        case DocumentCommand::save:
            surface->saveActiveImage();
            break;
        case DocumentCommand::saveAs:
        case DocumentCommand::paste:
            break;
        }
        break;
    }
    case DocumentTaker::shelf:
        // The shelf is chosen for undo and paste alone, so the other branch is always a paste.
        if (command == DocumentCommand::undo) {
            m_peers.shelf()->undoDiscard();
        } else {
            m_peers.shelf()->paste();
        }
        break;
    }
    return taker;
}

// True leaves the key press to its normal delivery. While a capture is busy that holds for every
// receiver, so the busy test in the routing matters only to direct calls of perform().
bool DocumentCommands::windowTakesItsOwnKeys(const QObject* receiver) const
{
    const auto* widget = qobject_cast<const QWidget*>(receiver);
    if (!widget) {
        return true; // the window's own delivery; its widget gets the key next
    }
    const QWidget* window = widget->window();
    const editor::Editor* editor = m_editors.current();
    const comparison::ComparisonController* comparison = m_comparisons.current();
    // The selection overlays of a capture answer their own keys (a measurement's copy).
    return (editor && window == editor->window()) || (comparison && window == comparison->window())
        || m_captures.isBusy();
}

bool DocumentCommands::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress) {
        return false;
    }
    const auto command = commandForKey(*static_cast<QKeyEvent*>(event));
    if (!command || windowTakesItsOwnKeys(watched)) {
        return false;
    }
    // True swallows the key press, even when the taker is none: Ctrl+S with nothing open goes no
    // further. Only a text field's command is passed on, since perform() did nothing for it.
    return perform(*command) != DocumentTaker::textView;
}

} // namespace vq::app
