#pragma once

#include "platform/LoginItem.h"

namespace vq::platform {

// The login item as an XDG autostart entry: $XDG_CONFIG_HOME/autostart/vorquell.desktop.
// An entry that is hidden or disabled for this desktop counts as not registered; one whose
// program no longer exists as not found.
class AutostartLoginItem final : public LoginItem {
public:
    // executable empty: the running program.
    explicit AutostartLoginItem(QString entryPath = {}, QString executable = {});

    Status status() const override;
    bool registerItem(QString* error) override;
    bool unregisterItem(QString* error) override;
    bool openSettings() override { return false; }

    QString entryPath() const { return m_entryPath; }

private:
    QString m_entryPath;
    QString m_executable;
};

} // namespace vq::platform
