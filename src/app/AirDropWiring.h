#pragma once

#include <memory>

namespace vq::shelf {
class AirDropFolderAccess;
class AirDropShelfMonitor;
class FilmShelfController;
} // namespace vq::shelf

namespace vq::app {

class ShellPeers;
class StatusMenu;

// The intake of images received into Downloads: one monitor for the program's life, wired to the
// shelf at launch and watching while its switch is on. Under the "shelf only" choice the files
// the shelf hung go to the Trash; under "keep in Downloads" they stay. Main thread only.
class AirDropWiring final {
public:
    // downloads: the folder the monitor watches; empty: the user's real Downloads folder.
    AirDropWiring(StatusMenu& menu, ShellPeers& peers, std::shared_ptr<shelf::AirDropFolderAccess> downloads);
    ~AirDropWiring();
    AirDropWiring(const AirDropWiring&) = delete;
    AirDropWiring& operator=(const AirDropWiring&) = delete;

    // Received batches go to this shelf; the menu gets out of the way of a slow first listing,
    // and a folder that may not be read is told.
    void wire(shelf::FilmShelfController& shelf);
    // Starts or stops watching to match the switch as it is stored now.
    void followSwitch();
    // Flips the switch and follows it.
    void toggle();
    void stop();
    bool isWatching() const;

private:
    void tellFolderRefused();

    StatusMenu& m_menu;
    ShellPeers& m_peers;
    std::unique_ptr<shelf::AirDropShelfMonitor> m_monitor;
};

} // namespace vq::app
