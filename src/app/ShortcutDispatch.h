#pragma once

#include "app/shortcuts/HotKeyActions.h"

#include <memory>

namespace vq::app {

class HotKeyDispatcher;
class CaptureEntry;
class ShelfSwitches;
class StatusMenu;
class ShortcutManager;

// The global shortcuts in the shell: the manager that registers them and the routes from a
// press to the collaborator that runs its action.
class ShortcutDispatch final : public HotKeyActions {
public:
    ShortcutDispatch(CaptureEntry& captures, StatusMenu& menu, ShelfSwitches& shelfSwitches);
    ~ShortcutDispatch() override;

    ShortcutManager& manager() { return *m_manager; }

    // Registers the shortcuts; the status item's tooltip follows their state from now on.
    void install();

    // HotKeyActions.
    void startCapture(const foundation::CaptureRequest& request) override;
    void beginColorPicking() override;
    void toggleRegionRecording() override;
    void toggleShelfPause(bool announce) override;
    void beginTimedCapture() override;
    void toggleFullScreenRecording() override;

private:
    CaptureEntry& m_captures;
    StatusMenu& m_menu;
    ShelfSwitches& m_shelfSwitches;
    std::unique_ptr<ShortcutManager> m_manager;
    std::unique_ptr<HotKeyDispatcher> m_dispatcher;
};

} // namespace vq::app
