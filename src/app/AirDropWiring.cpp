/*
 * Joins the monitor of the Downloads folder to the shelf, the status menu and the stored intake
 * switch. The constructor builds the monitor, wire() connects its signals, and followSwitch()
 * starts or stops it according to the preference. wire() belongs before the first start, since a
 * signal sent earlier reaches nobody. Arriving images then travel from the monitor to the shelf
 * together with a completion callback, while a refused folder ends in an alert.
 */
#include "app/AirDropWiring.h"

#include "app/AppLog.h"
#include "app/ShellAlerts.h"
#include "app/ShellPeers.h"
#include "app/ShellSettings.h"
#include "app/StatusMenu.h"
#include "foundation/Localized.h"
#include "foundation/StandardDefaults.h"
#include "shelf/controller/FilmShelfController.h"
#include "shelf/import/AirDropFolderAccess.h"
#include "shelf/import/AirDropShelfMonitor.h"

#include <QPointer>

namespace vq::app {

using shelf::AirDropShelfMonitor;
using shelf::makeLocalAirDropFolderAccess;

AirDropWiring::AirDropWiring(StatusMenu& menu, ShellPeers& peers, std::shared_ptr<shelf::AirDropFolderAccess> downloads)
    : m_menu(menu), m_peers(peers)
{
    if (!downloads) {
        downloads = makeLocalAirDropFolderAccess();
    }
    // The preferences are reached through callbacks, so the monitor gets the value of the moment
    // it asks, not the one at construction. The second callback only stores the switch as off; it
    // does not stop the monitor itself.
    m_monitor = std::make_unique<AirDropShelfMonitor>(
        std::move(downloads), [] { return airDropKeepsInFinder(foundation::standardDefaults()); },
        [] { platform::writeSetting(foundation::standardDefaults(), ShellSettings::airDropIntake, false); });
}

AirDropWiring::~AirDropWiring() = default;

// Call once per shelf: the connections use lambdas, which Qt cannot recognise as duplicates, so a
// second call would deliver each arrival twice.
void AirDropWiring::wire(shelf::FilmShelfController& shelf)
{
    // The monitor is this wiring's: the wiring outlives every signal the monitor sends; the
    // shelf's ends the connection.
    shelf::AirDropShelfMonitor* monitor = m_monitor.get();
    ShellPeers* peers = &m_peers;
    QObject::connect(monitor, &AirDropShelfMonitor::imagesArrived, &shelf,
                     [peers, target = &shelf](const QList<QPair<QString, QImage>>& items, bool keepInFinder,
                                              const AirDropShelfMonitor::HungPaths& done) {
                         // The island is looked up at each arrival because there may be none; the
                         // images are hung either way. Its empty shelf is cleared before they are.
                         if (IslandPort* island = peers->island()) {
                             island->clearEmptyShelf(false);
                         }
                         target->hangAirDropItems(items, keepInFinder, done);
                     });
    // The first listing of a folder the desktop guards can wait on the user: the menu goes.
    QObject::connect(monitor, &AirDropShelfMonitor::waitingForSystemPrompt, monitor,
                     [menu = &m_menu] { menu->close(); });
    QObject::connect(monitor, &AirDropShelfMonitor::permissionDenied, monitor, [this] { tellFolderRefused(); });
}

// Brings the monitor in line with the stored switch, which is read afresh on each call.
void AirDropWiring::followSwitch()
{
    if (platform::readSetting(foundation::standardDefaults(), ShellSettings::airDropIntake)) {
        m_monitor->start();
    } else {
        m_monitor->stop();
    }
}

void AirDropWiring::toggle()
{
    auto& preferences = foundation::standardDefaults();
    // The new value must be stored before followSwitch(), which reads it back; in the other order
    // the monitor would follow the old value.
    platform::writeSetting(preferences, ShellSettings::airDropIntake,
                           !platform::readSetting(preferences, ShellSettings::airDropIntake));
    followSwitch();
}

// Leaves the stored switch alone, so a later followSwitch() can start the monitor again.
void AirDropWiring::stop()
{
    m_monitor->stop();
}

bool AirDropWiring::isWatching() const
{
    // Reports the monitor's state, not the preference: after stop() the switch may still be stored
    // as on.
    return m_monitor->isRunning();
}

void AirDropWiring::tellFolderRefused()
{
    qCWarning(lcApp) << "the Downloads folder may not be read: the received-images intake is off";
    m_menu.close();
    // Heading and explanation are separate translation keys, joined by a blank line.
    showShellError(foundation::localized(QStringLiteral("需要「下载」文件夹权限")) + QStringLiteral("\n\n")
                   + foundation::localized(QStringLiteral(
                       "请让 Vorquell 可以读取「下载」文件夹（检查它的所有者与权限），再重新开启隔空投送自动入架。")));
}

} // namespace vq::app
