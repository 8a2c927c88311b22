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
#include "platform/InstanceChannel.h"

#include <QObject>
#include <QStringList>

#include <memory>

namespace vq::shelf {
class AirDropFolderAccess;
} // namespace vq::shelf

namespace vq::app {

namespace test {
class ShellAccess;
} // namespace test

// The program's shell: owns one collaborator per role, hands each, when it builds it, the
// siblings it uses, and runs the launch sequence; every flow the menu, the hot keys and the
// desktop start goes to the collaborator named after it. Main thread only.
class PirkApp final : public QObject {
    Q_OBJECT
public:
    // Builds the collaborators; shows and registers nothing (that is launch()). downloads: the
    // folder the received-images intake watches; empty: the user's Downloads folder.
    explicit PirkApp(QObject* parent = nullptr, std::shared_ptr<shelf::AirDropFolderAccess> downloads = {});
    ~PirkApp() override;

    // The launch sequence, once, after the single-instance channel was claimed. files: absolute
    // paths the program was started with.
    void launch(const QStringList& files = {});

    // A later start's reopen or files; reply hears once they are hung or refused.
    void handleInstanceRequest(const platform::InstanceRequest& request, const platform::InstanceChannel::Reply& reply);
    // Every quit goes through it; its terminated() ends the event loop.
    ShellTermination& termination() { return m_termination; }
    // The island held in one of its demonstration states (islandShowcaseStates()); false for
    // another name or without the island.
    bool showIslandShowcase(const QString& state);

private:
    // The tests reach the collaborators through it (tests/app/ShellAccess.h).
    friend class test::ShellAccess;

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

} // namespace vq::app
