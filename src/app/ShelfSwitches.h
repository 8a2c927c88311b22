#pragma once

namespace vq {

class PirkApp;

// The shelf's switches from the menu, its hot key and its own capsule: silencing and resuming
// it, and the breeze, each confirmed where the user looks.
class ShelfSwitches final {
public:
    explicit ShelfSwitches(PirkApp& app) : m_app(app) {}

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

    PirkApp& m_app;
};

} // namespace vq
