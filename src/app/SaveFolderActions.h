#pragma once

#include <QObject>

namespace vq::app {

class ShellPeers;
class StatusMenu;
struct SaveFolderKind;

// The save-folder rows of the status menu: choosing a folder, going back to the default one,
// opening it in the file manager.
class SaveFolderActions final : public QObject {
    Q_OBJECT
public:
    SaveFolderActions(StatusMenu& menu, ShellPeers& peers) : m_menu(menu), m_peers(peers) {}

    void chooseSaveFolder(const SaveFolderKind& kind);
    void restoreSaveFolder(const SaveFolderKind& kind);
    void openSaveFolder(const SaveFolderKind& kind);

private:
    StatusMenu& m_menu;
    ShellPeers& m_peers;
};

} // namespace vq::app
