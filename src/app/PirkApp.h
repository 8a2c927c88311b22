#pragma once

#include "app/AirDropWiring.h"
#include "app/CaptureEntry.h"
#include "app/ColorSampling.h"
#include "app/ComparisonWiring.h"
#include "app/DesktopObserver.h"
#include "app/DocumentCommands.h"
#include "app/EditorWiring.h"
#include "app/IdleMemoryRelease.h"
#include "app/ImageOpening.h"
#include "app/InstanceRequests.h"
#include "app/RecordingControls.h"
#include "app/SaveFolderActions.h"
#include "app/ScrollingControls.h"
#include "app/SettingsActions.h"
#include "app/SettingsReset.h"
#include "app/ShelfSwitches.h"
#include "app/ShelfWiring.h"
#include "app/ShellPeers.h"
#include "app/ShellTermination.h"
#include "app/ShortcutDispatch.h"
#include "app/StatusMenu.h"
#include "app/StatusMenuContent.h"
#include "app/SupportWindows.h"
#include "app/UpdateWiring.h"
#include "platform/ClockTask.h"

#include <QObject>
#include <QRectF>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace vq {

class AirDropFolderAccess;
class ShortcutManager;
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

    // The open editor window and its openers.
    EditorWiring& editors() { return m_editors; }
    // The open comparison window and its openers.
    ComparisonWiring& comparisons() { return m_comparisons; }

    // The other units' controllers, through their ports, and the capture toast.
    ShellPeers& peers() { return m_peers; }
    const ShellPeers& peers() const { return m_peers; }
    // The status item and its menu.
    StatusMenu& menu() { return m_menu; }
    StatusMenuContent& menuContent() { return m_menuContent; }
    // The global shortcuts and what their presses start.
    ShortcutDispatch& hotKeys() { return m_hotKeys; }
    ShortcutManager& shortcuts() { return m_hotKeys.manager(); }
    // Captures: their entry points and the busy rule.
    CaptureEntry& captures() { return m_captures; }
    const CaptureEntry& captures() const { return m_captures; }
    // The settings rows' actions.
    SettingsActions& settings() { return m_settings; }
    ShelfSwitches& shelfSwitches() { return m_shelfSwitches; }
    SaveFolderActions& saveFolders() { return m_saveFolders; }
    SettingsReset& reset() { return m_reset; }
    // The shelf's and the island's requests.
    ShelfWiring& shelfWiring() { return m_shelfWiring; }
    RecordingControls& recording() { return m_recording; }
    ScrollingControls& scrolling() { return m_scrolling; }
    ColorSampling& colors() { return m_colors; }
    // The intake of images received into Downloads.
    AirDropWiring& airDrop() { return m_airDrop; }
    // The update check.
    UpdateWiring& updateWiring() { return m_updateWiring; }
    // The help and About windows.
    SupportWindows& supportWindows() { return m_supportWindows; }
    // Reactions to the desktop and to later starts; termination.
    DesktopObserver& desktop() { return m_desktop; }
    InstanceRequests& requests() { return m_requests; }
    ShellTermination& termination() { return m_termination; }
    // Gives back kept memory after a while without captures; each capture's entry restarts it.
    IdleMemoryRelease& idleMemory() { return m_idleMemory; }
    // The menu's "打开图片…".
    ImageOpening& imageOpening() { return m_imageOpening; }
    // Ctrl+Z, Ctrl+C, Ctrl+S and the like, sent to the window they mean.
    DocumentCommands& documents() { return m_documents; }

private:
    bool m_launched = false;
    static constexpr double kStaleShareFilesDelay = 10.0;
    platform::ClockTask m_staleShareFiles;
    ShellPeers m_peers;
    ShortcutDispatch m_hotKeys;
    StatusMenu m_menu;
    StatusMenuContent m_menuContent;
    // Before the captures, which deliver to it, so it goes after them.
    EditorWiring m_editors;
    ComparisonWiring m_comparisons;
    CaptureEntry m_captures;
    SettingsActions m_settings;
    ShelfSwitches m_shelfSwitches;
    SaveFolderActions m_saveFolders;
    SettingsReset m_reset;
    ShelfWiring m_shelfWiring;
    RecordingControls m_recording;
    ScrollingControls m_scrolling;
    ColorSampling m_colors;
    UpdateWiring m_updateWiring;
    AirDropWiring m_airDrop;
    SupportWindows m_supportWindows;
    DesktopObserver m_desktop;
    InstanceRequests m_requests;
    ShellTermination m_termination;
    IdleMemoryRelease m_idleMemory;
    ImageOpening m_imageOpening;
    DocumentCommands m_documents;
};

} // namespace vq
