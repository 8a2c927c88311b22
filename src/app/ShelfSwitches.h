#pragma once

namespace vq::app {

class ShellPeers;
class ShortcutManager;
class StatusMenu;

// The shelf's switches from the menu, its hot key and its own capsule: silencing and resuming
// it, and the breeze, each confirmed where the user looks.
class ShelfSwitches final {
public:
    ShelfSwitches(StatusMenu& menu, ShellPeers& peers, ShortcutManager& shortcuts)
        : m_menu(menu), m_peers(peers), m_shortcuts(shortcuts)
    {
    }

    // Silences a running shelf or resumes a silenced one; announce: confirm it with a sound
    // and a toast (the hot key and the capsule), closing the open menu first.
    void toggleShelfPause(bool announce);
    // Clears the silence (and turns the shelf on) and shows it.
    void resumeShelf();
    // The menu's shelf switch.
    void shelfSwitchChanged();
    void toggleBreeze();

private:
    void silence();

    StatusMenu& m_menu;
    ShellPeers& m_peers;
    ShortcutManager& m_shortcuts;
};

} // namespace vq::app
