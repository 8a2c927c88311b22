#pragma once

#include "app/shortcuts/ShortcutActions.h"
#include "skin/menu/PirkMenuRow.h"

#include <QObject>

#include <functional>

namespace vq::app {

class CaptureEntry;
class ImageOpening;
class RecordingControls;
class SaveFolderActions;
class SettingsActions;
class SettingsReset;
class ShelfSwitches;
class ShelfWiring;
class ShellPeers;
class ShellTermination;
class ShortcutManager;
class StatusMenu;
class SupportWindows;
class UpdateWiring;

// The rows of the status menu and its submenus, built fresh each time the menu opens from the
// state of the shell's collaborators. A row's action holds this content weakly.
class StatusMenuContent final : public QObject {
public:
    StatusMenuContent(CaptureEntry& captures, ImageOpening& imageOpening, StatusMenu& menu, ShellPeers& peers,
                      RecordingControls& recording, SettingsReset& reset, SaveFolderActions& saveFolders,
                      SettingsActions& settings, ShelfSwitches& shelfSwitches, ShelfWiring& shelfWiring,
                      ShortcutManager& shortcuts, SupportWindows& supportWindows, ShellTermination& termination,
                      UpdateWiring& updateWiring);

    skin::PirkMenuRows statusMenuRows();
    skin::PirkMenuRows captureSettingsRows();
    skin::PirkMenuRows recordingSettingsRows();
    skin::PirkMenuRows airDropRows();
    skin::PirkMenuRows settingsRows();
    skin::MenuHeaderContent menuHeaderContent();

private:
    skin::PirkMenuRow shortcutItem(const QString& title, const QString& symbol, ShortcutAction action,
                                   std::function<void()> run);
    // Under the action's own title; without run, the action's capture.
    skin::PirkMenuRow shortcutItem(ShortcutAction action, const QString& symbol, std::function<void()> run = {});
    QString shortcutDetail(ShortcutAction action) const;

    CaptureEntry& m_captures;
    ImageOpening& m_imageOpening;
    StatusMenu& m_menu;
    ShellPeers& m_peers;
    RecordingControls& m_recording;
    SettingsReset& m_reset;
    SaveFolderActions& m_saveFolders;
    SettingsActions& m_settings;
    ShelfSwitches& m_shelfSwitches;
    ShelfWiring& m_shelfWiring;
    ShortcutManager& m_shortcuts;
    SupportWindows& m_supportWindows;
    ShellTermination& m_termination;
    UpdateWiring& m_updateWiring;
};

} // namespace vq::app
