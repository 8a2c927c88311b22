#pragma once

namespace vq {

class PirkApp;
namespace platform {
class Preferences;
}

// The reset of all settings: asked for from the menu, then every owner's keys removed and the
// running program brought back to the defaults.
class SettingsReset final {
public:
    explicit SettingsReset(PirkApp& app) : m_app(app) {}

    void confirmResetAllSettings();
    // Only a reset of the program's own preferences touches the running program.
    void resetAllSettings(platform::Preferences& preferences, bool announce);

private:
    PirkApp& m_app;
};

} // namespace vq
