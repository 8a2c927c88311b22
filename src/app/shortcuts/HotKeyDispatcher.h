#pragma once

#include <QObject>

namespace vq::app {

class HotKeyActions;
class ShortcutManager;

// Turns a pressed hot-key identifier (1 to 9) into its action. Presses arrive from the
// backend and are handled on a later turn of the main event loop, so an action never runs
// inside the backend's event handling. Presses are ignored while the manager ignores hot keys.
class HotKeyDispatcher : public QObject {
    Q_OBJECT
public:
    HotKeyDispatcher(ShortcutManager& manager, HotKeyActions& actions, QObject* parent = nullptr);

    void dispatch(quint32 id);

private:
    ShortcutManager& m_manager;
    HotKeyActions& m_actions;
};

} // namespace vq::app
