#pragma once

#include "app/shortcuts/ShortcutActions.h"
#include "skin/menu/PirkMenuRow.h"

#include <functional>

namespace vq {

class PirkApp;

// The rows of the status menu and its submenus, built fresh each time the menu opens from the
// state of the shell's collaborators. A row's action holds the shell weakly.
class StatusMenuContent final {
public:
    explicit StatusMenuContent(PirkApp& app) : m_app(app) {}

    PirkMenuRows statusMenuRows();
    PirkMenuRows captureSettingsRows();
    PirkMenuRows recordingSettingsRows();
    PirkMenuRows airDropRows();
    PirkMenuRows settingsRows();
    MenuHeaderContent menuHeaderContent();

private:
    PirkMenuRow shortcutItem(const QString& title, const QString& symbol, ShortcutAction action, std::function<void()> run);
    // Under the action's own title; without run, the action's capture.
    PirkMenuRow shortcutItem(ShortcutAction action, const QString& symbol, std::function<void()> run = {});
    QString shortcutDetail(ShortcutAction action) const;

    PirkApp& m_app;
};

} // namespace vq
