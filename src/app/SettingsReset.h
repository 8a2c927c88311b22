#pragma once

namespace vq::platform {
class Preferences;
} // namespace vq::platform

namespace vq::app {

class AirDropWiring;
class ScrollingControls;
class SettingsActions;
class ShellPeers;
class ShortcutManager;
class StatusMenu;
class UpdateWiring;

// The reset of all settings: asked for from the menu, then every owner's keys removed and the
// running program brought back to the defaults.
class SettingsReset final {
public:
    SettingsReset(AirDropWiring& airDrop, StatusMenu& menu, ShellPeers& peers, ScrollingControls& scrolling,
                  SettingsActions& settings, ShortcutManager& shortcuts, UpdateWiring& updateWiring)
        : m_airDrop(airDrop), m_menu(menu), m_peers(peers), m_scrolling(scrolling), m_settings(settings),
          m_shortcuts(shortcuts), m_updateWiring(updateWiring)
    {
    }

    void confirmResetAllSettings();
    // Only a reset of the program's own preferences touches the running program.
    void resetAllSettings(platform::Preferences& preferences, bool announce);

private:
    AirDropWiring& m_airDrop;
    StatusMenu& m_menu;
    ShellPeers& m_peers;
    ScrollingControls& m_scrolling;
    SettingsActions& m_settings;
    ShortcutManager& m_shortcuts;
    UpdateWiring& m_updateWiring;
};

} // namespace vq::app
