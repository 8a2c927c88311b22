#pragma once

#include "app/PirkApp.h"
#include "app/shortcuts/ShortcutManager.h"

namespace vq::app::test {

// A test's way into the shell it built: the collaborators the program's own code only reaches
// through the constructors that were handed them.
class ShellAccess {
public:
    explicit ShellAccess(PirkApp& app) : m_app(app) {}

    // The open editor window and its openers.
    EditorWiring& editors() { return m_app.m_editors; }
    // The open comparison window and its openers.
    ComparisonWiring& comparisons() { return m_app.m_comparisons; }
    // The other units' controllers, through their ports, and the capture toast.
    ShellPeers& peers() { return m_app.m_peers; }
    // The status item and its menu.
    StatusMenu& menu() { return m_app.m_menu; }
    StatusMenuContent& menuContent() { return m_app.m_menuContent; }
    // The global shortcuts and what their presses start.
    ShortcutDispatch& hotKeys() { return m_app.m_hotKeys; }
    ShortcutManager& shortcuts() { return m_app.m_hotKeys.manager(); }
    // Captures: their entry points and the busy rule.
    CaptureEntry& captures() { return m_app.m_captures; }
    // The settings rows' actions.
    SettingsActions& settings() { return m_app.m_settings; }
    ShelfSwitches& shelfSwitches() { return m_app.m_shelfSwitches; }
    SaveFolderActions& saveFolders() { return m_app.m_saveFolders; }
    SettingsReset& reset() { return m_app.m_reset; }
    // The shelf's and the island's requests.
    ShelfWiring& shelfWiring() { return m_app.m_shelfWiring; }
    RecordingControls& recording() { return m_app.m_recording; }
    ScrollingControls& scrolling() { return m_app.m_scrolling; }
    ColorSampling& colors() { return m_app.m_colors; }
    // The intake of images received into Downloads.
    AirDropWiring& airDrop() { return m_app.m_airDrop; }
    // The update check.
    UpdateWiring& updateWiring() { return m_app.m_updateWiring; }
    // The help and About windows.
    SupportWindows& supportWindows() { return m_app.m_supportWindows; }
    // Reactions to the desktop and to later starts; every quit.
    DesktopObserver& desktop() { return m_app.m_desktop; }
    InstanceRequests& requests() { return m_app.m_requests; }
    // Gives back kept memory after a while without captures; each capture's entry restarts it.
    IdleMemoryRelease& idleMemory() { return m_app.m_idleMemory; }
    // The menu's "打开图片…".
    ImageOpening& imageOpening() { return m_app.m_imageOpening; }
    // Ctrl+Z, Ctrl+C, Ctrl+S and the like, sent to the window they mean.
    DocumentCommands& documents() { return m_app.m_documents; }
    ShellTermination& termination() { return m_app.m_termination; }

private:
    PirkApp& m_app;
};

inline ShellAccess shell(PirkApp& app)
{
    return ShellAccess(app);
}

} // namespace vq::app::test
