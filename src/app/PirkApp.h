#pragma once

#include "platform/ClockTask.h"

#include <QObject>
#include <QRectF>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace vq {

class AirDropFolderAccess;
class AirDropWiring;
class CaptureEntry;
class ColorSampling;
class DesktopObserver;
class IdleMemoryRelease;
class ImageOpening;
class EditorWiring;
class ComparisonWiring;
class DocumentCommands;
class InstanceRequests;
class RecordingControls;
class SaveFolderActions;
class ScrollingControls;
class SettingsActions;
class SettingsReset;
class ShellPeers;
class ShellTermination;
class ShelfSwitches;
class ShelfWiring;
class ShortcutDispatch;
class ShortcutManager;
class StatusMenu;
class StatusMenuContent;
class UpdateWiring;
class SupportWindows;
namespace editor {
class Editor;
struct EditorOpenOptions;
}

// The program's shell: owns one collaborator per role and runs the launch sequence. The
// collaborators reach each other through it; every flow the menu, the hot keys and the desktop
// start goes to the collaborator named after it. Main thread only.
class PirkApp final : public QObject {
    Q_OBJECT
public:
    // Builds the collaborators; shows and registers nothing (that is launch()). downloads: the
    // folder the received-images intake watches; empty: the user's Downloads folder.
    explicit PirkApp(QObject* parent = nullptr, std::shared_ptr<AirDropFolderAccess> downloads = {});
    ~PirkApp() override;

    // The launch sequence, once, after the single-instance channel was claimed. files: absolute
    // paths the program was started with.
    void launch(const QStringList& files = {});

    // An editor window calls this when it has closed: the clipboard keeps small PNG data
    // instead of the editor's full image.
    void editorDidClose();

    // The one entry that opens the editor for an image; the open editor closes first. closeInto
    // gives the rectangle it closes into (a shelf card), when there is one (EditorWiring.cpp).
    editor::Editor* openEditor(const editor::EditorOpenOptions& options,
                               std::function<std::optional<QRectF>()> closeInto = {});
    // The open editor window and its openers.
    EditorWiring& editors() { return *m_editors; }
    // The open comparison window and its openers.
    ComparisonWiring& comparisons() { return *m_comparisons; }

    // The other units' controllers, through their ports, and the capture toast.
    ShellPeers& peers() { return *m_peers; }
    const ShellPeers& peers() const { return *m_peers; }
    // The status item and its menu.
    StatusMenu& menu() { return *m_menu; }
    StatusMenuContent& menuContent() { return *m_menuContent; }
    // The global shortcuts and what their presses start.
    ShortcutDispatch& hotKeys() { return *m_hotKeys; }
    ShortcutManager& shortcuts();
    // Captures: their entry points and the busy rule.
    CaptureEntry& captures() { return *m_captures; }
    const CaptureEntry& captures() const { return *m_captures; }
    // The settings rows' actions.
    SettingsActions& settings() { return *m_settings; }
    ShelfSwitches& shelfSwitches() { return *m_shelfSwitches; }
    SaveFolderActions& saveFolders() { return *m_saveFolders; }
    SettingsReset& reset() { return *m_reset; }
    // The shelf's and the island's requests.
    ShelfWiring& shelfWiring() { return *m_shelfWiring; }
    RecordingControls& recording() { return *m_recording; }
    ScrollingControls& scrolling() { return *m_scrolling; }
    ColorSampling& colors() { return *m_colors; }
    // The intake of images received into Downloads.
    AirDropWiring& airDrop() { return *m_airDrop; }
    // The update check.
    UpdateWiring& updateWiring() { return *m_updateWiring; }
    // The help and About windows.
    SupportWindows& supportWindows() { return *m_supportWindows; }
    // Reactions to the desktop and to later starts; termination.
    DesktopObserver& desktop() { return *m_desktop; }
    InstanceRequests& requests() { return *m_requests; }
    ShellTermination& termination() { return *m_termination; }
    // Gives back kept memory after a while without captures; each capture's entry restarts it.
    IdleMemoryRelease& idleMemory() { return *m_idleMemory; }
    // The menu's "打开图片…".
    ImageOpening& imageOpening() { return *m_imageOpening; }
    // Ctrl+Z, Ctrl+C, Ctrl+S and the like, sent to the window they mean.
    DocumentCommands& documents() { return *m_documents; }

private:
    bool m_launched = false;
    static constexpr double kStaleShareFilesDelay = 10.0;
    platform::ClockTask m_staleShareFiles;
    std::unique_ptr<ShellPeers> m_peers;
    std::unique_ptr<ShortcutDispatch> m_hotKeys;
    std::unique_ptr<StatusMenu> m_menu;
    std::unique_ptr<StatusMenuContent> m_menuContent;
    // Before the captures, which deliver to it, so it goes after them.
    std::unique_ptr<EditorWiring> m_editors;
    std::unique_ptr<ComparisonWiring> m_comparisons;
    std::unique_ptr<CaptureEntry> m_captures;
    std::unique_ptr<SettingsActions> m_settings;
    std::unique_ptr<ShelfSwitches> m_shelfSwitches;
    std::unique_ptr<SaveFolderActions> m_saveFolders;
    std::unique_ptr<SettingsReset> m_reset;
    std::unique_ptr<ShelfWiring> m_shelfWiring;
    std::unique_ptr<RecordingControls> m_recording;
    std::unique_ptr<ScrollingControls> m_scrolling;
    std::unique_ptr<ColorSampling> m_colors;
    std::unique_ptr<UpdateWiring> m_updateWiring;
    std::unique_ptr<AirDropWiring> m_airDrop;
    std::unique_ptr<SupportWindows> m_supportWindows;
    std::unique_ptr<DesktopObserver> m_desktop;
    std::unique_ptr<InstanceRequests> m_requests;
    std::unique_ptr<ShellTermination> m_termination;
    std::unique_ptr<IdleMemoryRelease> m_idleMemory;
    std::unique_ptr<ImageOpening> m_imageOpening;
    std::unique_ptr<DocumentCommands> m_documents;
};

} // namespace vq
