/*
 * Builds the shell's collaborators and starts them in a fixed order. Construction only ties them
 * together by reference, including references to members that do not exist yet; launch() then
 * brings up the menu, hot keys, shelf, captures and island, each step relying on the ones before
 * it. The shelf and the island are reached through m_peers, which is how a run without a shelf
 * stays possible. Requests from a later start, and files given to this one, take the same path
 * through m_requests.
 */
#include "app/PirkApp.h"

#include "app/AppLog.h"
#include "app/AirDropWiring.h"
#include "app/CaptureEntry.h"
#include "app/ColorSampling.h"
#include "app/DesktopObserver.h"
#include "app/DocumentCommands.h"
#include "app/ComparisonWiring.h"
#include "app/EditorWiring.h"
#include "app/IdleMemoryRelease.h"
#include "app/ImageOpening.h"
#include "app/InstanceRequests.h"
#include "app/IslandShowcase.h"
#include "app/IslandWiring.h"
#include "app/PreferencesNotice.h"
#include "app/RecordingControls.h"
#include "app/SaveFolderActions.h"
#include "app/ScrollingControls.h"
#include "app/SettingsActions.h"
#include "app/SettingsReset.h"
#include "app/ShellPeers.h"
#include "app/ShellTermination.h"
#include "app/ShelfSwitches.h"
#include "app/ShelfWiring.h"
#include "app/ShortcutDispatch.h"
#include "app/StatusMenu.h"
#include "app/StatusMenuContent.h"
#include "app/SupportWindows.h"
#include "app/UpdateWiring.h"
#include "app/shortcuts/ShortcutManager.h"
#include "editor/output/ShareFile.h"
#include "foundation/MemoryRelief.h"
#include "platform/Preferences.h"
#include "platform/Services.h"

#include <QCoreApplication>
#include <QThreadPool>

#include <memory>

namespace vq::app {

namespace {

constexpr double kLaunchMemoryRelief = 8.0;

// A sibling built after the collaborator it is handed to: kept by reference, and used only once
// launch() runs.
template <class Collaborator>
Collaborator& later(Collaborator& sibling)
{
    // Only the address is taken. The sibling's constructor has not run yet, so a receiving
    // constructor may store the reference but must not call through it.
    return *std::addressof(sibling);
}

} // namespace

// Members are built in the order the header declares them, whatever the order written here.
// later() marks the arguments declared further down; a plain argument is already built. m_hotKeys
// has to come early because manager() is really called on it for many of the others. Moving a
// member in the header means checking every later() that names it.
PirkApp::PirkApp(QObject* parent, std::shared_ptr<shelf::AirDropFolderAccess> downloads)
    : QObject(parent), m_hotKeys(later(m_captures), later(m_menu), later(m_shelfSwitches)),
      m_menu(later(m_captures), later(m_menuContent), later(m_settings), m_hotKeys.manager()),
      m_menuContent(later(m_captures), later(m_imageOpening), m_menu, m_peers, later(m_recording), later(m_reset),
                    later(m_saveFolders), later(m_settings), later(m_shelfSwitches), later(m_shelfWiring),
                    m_hotKeys.manager(), later(m_supportWindows), later(m_termination), later(m_updateWiring)),
      m_editors(later(m_captures), later(m_comparisons), m_menu, m_peers),
      m_comparisons(later(m_captures), m_editors, m_menu),
      m_captures(later(m_colors), m_editors, later(m_idleMemory), m_menu, m_peers, later(m_recording),
                 later(m_scrolling)),
      m_settings(later(m_airDrop), m_menu, m_peers, later(m_updateWiring)),
      m_shelfSwitches(m_menu, m_peers, m_hotKeys.manager()), m_saveFolders(m_menu, m_peers),
      m_reset(later(m_airDrop), m_menu, m_peers, later(m_scrolling), m_settings, m_hotKeys.manager(),
              later(m_updateWiring)),
      m_shelfWiring(later(m_airDrop), m_captures, m_comparisons, m_editors, m_menu, m_peers, later(m_recording),
                    m_shelfSwitches),
      m_recording(m_captures, m_menu, m_peers, m_hotKeys.manager(), later(m_termination)), m_scrolling(&m_peers),
      m_colors(m_peers), m_updateWiring(m_menu, later(m_supportWindows)),
      m_airDrop(m_menu, m_peers, std::move(downloads)),
      m_supportWindows(m_peers, m_settings, m_hotKeys.manager(), m_updateWiring),
      m_desktop(m_captures, m_menu, m_peers, m_recording, later(m_termination)),
      m_requests(m_captures, m_menu, m_peers, m_recording),
      m_termination(m_airDrop, m_menu, m_peers, m_hotKeys.manager()),
      m_idleMemory([this] { return m_captures.isBusy(); },
                   [this] {
                       // The captures let go of their memory first, so that the two relief calls
                       // after it find it already freed.
                       m_captures.releaseKeptMemory();
                       foundation::relieveMemory();
                       foundation::relieveMallocPressure();
                   }),
      m_imageOpening(m_captures, m_menu, m_recording),
      m_documents(m_captures, m_comparisons, m_editors, m_menu, m_peers)
{
}

PirkApp::~PirkApp() = default;

void PirkApp::launch(const QStringList& files)
{
    // A second call does nothing: it would register the hot keys and wire the island again.
    if (m_launched) {
        return;
    }
    m_launched = true;

    // The menu item, the hot keys and the updates come up before the shelf and do not depend on
    // whether it can be created.
    m_menu.showItem();
    m_hotKeys.install();
    m_updateWiring.create();

    // Shelf, then the wiring that needs it. The island is wired whether or not the shelf came.
    if (m_shelfWiring.createShelf()) {
        m_peers.shelf()->reveal(3.0);
    }
    // Follows createShelf() because the captures deliver to the shelf's target; without a shelf
    // they get null. It also precedes the island, whose wiring receives m_captures.
    m_captures.create(m_peers.shelf() ? m_peers.shelf()->captureTarget() : nullptr);
    m_peers.setIsland(std::make_unique<IslandWiring>(m_captures, m_recording, m_scrolling, m_colors, m_editors,
                                                     [peers = &m_peers] { return peers->shelf(); }));
    // Without a shelf the intake is neither started nor stopped for this run.
    if (m_peers.shelf()) {
        m_airDrop.followSwitch();
    }
    m_settings.applyAppearance();
    // Installed on the application object, so m_documents sees the events of every window, not
    // just one.
    qApp->installEventFilter(&m_documents);

    // Files given at launch, or the menu.
    if (!files.isEmpty()) {
        // Files given at launch are handled as if another start had sent them. No other process
        // waits for the answer here, so a refusal is only logged.
        m_requests.handleInstanceRequest({platform::InstanceRequest::Command::openFiles, files},
                                         [](const platform::InstanceAnswer& answer) {
                                             if (!answer.ok) {
                                                 qCWarning(lcApp) << "files given at launch not hung:" << answer.error;
                                             }
                                         });
    } else {
        m_menu.presentAnew(false);
    }

    foundation::scheduleMemoryRelief(kLaunchMemoryRelief);
    m_idleMemory.restart();
    m_desktop.observe();
    // Share files the other programs have had an hour to take go, off the main thread.
    m_staleShareFiles.after(kStaleShareFilesDelay, [this] {
        m_staleShareFiles.done();
        // The job captures nothing of this object, so it may still be running when the shell goes.
        QThreadPool::globalInstance()->start([] {
            if (const int removed = editor::purgeStaleShareFiles()) {
                qCInfo(lcApp) << "removed" << removed << "stale share files";
            }
        });
    });
    m_recording.scheduleLaunchCleanup();
    // Preferences that could not be used are told once, after the start, so the alert holds up
    // nothing of it.
    QMetaObject::invokeMethod(
        this, [] { tellPreferencesProblem(platform::service<platform::Preferences>()); }, Qt::QueuedConnection);
    qCInfo(lcApp) << "launched";
}

void PirkApp::handleInstanceRequest(const platform::InstanceRequest& request,
                                    const platform::InstanceChannel::Reply& reply)
{
    m_requests.handleInstanceRequest(request, reply);
}

bool PirkApp::showIslandShowcase(const QString& state)
{
    // The qualified name selects the free function; the bare name would find this method instead.
    return vq::app::showIslandShowcase(m_peers, m_colors, state);
}

} // namespace vq::app
