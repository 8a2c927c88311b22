#pragma once

#include <memory>

namespace vq::support {
class UpdateController;
} // namespace vq::support

namespace vq::app {

class StatusMenu;
class SupportWindows;

// The update check inside the shell: one controller for the run, its state on the status item.
class UpdateWiring final {
public:
    UpdateWiring(StatusMenu& menu, SupportWindows& supportWindows);
    ~UpdateWiring();

    // Starts the check (launch), from the build's feed or one given in the preferences.
    void create();
    // Null before launch.
    support::UpdateController* updates() const { return m_updates.get(); }
    // The menu's update row: the alert of the release found.
    void presentAvailableRelease();

private:
    StatusMenu& m_menu;
    SupportWindows& m_supportWindows;
    std::unique_ptr<support::UpdateController> m_updates;
};

} // namespace vq::app
