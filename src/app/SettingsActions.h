#pragma once

#include "recording/RecordingQuality.h"
#include "skin/menu/PirkMenuRow.h"

#include <QObject>

namespace vq::app {

class AirDropWiring;
class ShellPeers;
class StatusMenu;
class UpdateWiring;

// The actions behind the settings rows of the status menu that are not the shelf's: the theme,
// sound and haptics, the login item, AirDrop intake, the recording quality and update checks.
class SettingsActions final : public QObject {
    Q_OBJECT
public:
    SettingsActions(AirDropWiring& airDrop, StatusMenu& menu, ShellPeers& peers, UpdateWiring& updateWiring)
        : m_airDrop(airDrop), m_menu(menu), m_peers(peers), m_updateWiring(updateWiring)
    {
    }
    // Animations no longer ask a desktop this program has stopped following.
    ~SettingsActions() override;

    bool isDarkTheme() const;
    // Hands the theme to the peers that follow it; animations follow the desktop's reduced motion.
    void applyAppearance();
    void toggleDarkTheme();
    void toggleSound();
    void toggleHaptics();
    skin::PirkMenuRow::ToggleState loginItemRowState() const;
    void loginItemSwitchChanged();
    skin::PirkMenuRow::ToggleState airDropIntakeRowState() const;
    void toggleAirDropIntake();
    void chooseAirDropScheme(bool keepInFinder);
    void setRecordingQuality(recording::RecordingQuality quality);
    void setAutomaticUpdateChecks(bool on);

private:
    AirDropWiring& m_airDrop;
    StatusMenu& m_menu;
    ShellPeers& m_peers;
    UpdateWiring& m_updateWiring;
};

} // namespace vq::app
