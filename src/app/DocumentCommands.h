#pragma once

#include "app/DocumentRouting.h"

#include <QObject>

#include <optional>

class QKeyEvent;

namespace vq::app {

class CaptureEntry;
class ComparisonWiring;
class EditorWiring;
class ShellPeers;
class StatusMenu;

// The program's image commands (Ctrl+Z, Ctrl+Shift+Z, Ctrl+C, Ctrl+S, Ctrl+Shift+S, Ctrl+V)
// pressed in any of its windows: each goes to the window it means (the editor, else the
// comparison window, else the shelf) by routeDocumentCommand. The editor and the comparison
// window take their own keys while they have the keyboard; a text field keeps its own editing
// keys; a capture's selection overlays keep theirs. Main thread.
class DocumentCommands final : public QObject {
    Q_OBJECT
public:
    DocumentCommands(CaptureEntry& captures, ComparisonWiring& comparisons, EditorWiring& editors, StatusMenu& menu,
                     ShellPeers& peers);

    // Runs command; returns who took it.
    DocumentTaker perform(DocumentCommand command);
    DocumentCandidates candidates() const;

    // The command a key press names, if any.
    static std::optional<DocumentCommand> commandForKey(const QKeyEvent& event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool windowTakesItsOwnKeys(const QObject* receiver) const;

    CaptureEntry& m_captures;
    ComparisonWiring& m_comparisons;
    EditorWiring& m_editors;
    StatusMenu& m_menu;
    ShellPeers& m_peers;
};

} // namespace vq::app
