#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace vq::app {

// The shell's modal questions, replaceable so tests never block on a dialog.
struct ShellAlertRunners {
    // An error alert: "Vorquell" with the problem as informative text.
    std::function<void(const QString& informativeText)> error;
    // A warning with a cancel button (the default) and a destructive one; true for the latter.
    std::function<bool(const QString& message, const QString& informativeText, const QString& cancelTitle,
                       const QString& destructiveTitle)>
        confirm;
    // A folder chooser; nullopt when cancelled.
    std::function<std::optional<QString>(const QString& title, const QString& message, const QString& prompt,
                                         const QString& startFolder)>
        chooseFolder;
};

// The runners in use (the default ones show Qt dialogs).
ShellAlertRunners& shellAlertRunners();
// Installs runners for the life of the guard (tests).
class ScopedShellAlertRunners {
public:
    explicit ScopedShellAlertRunners(ShellAlertRunners runners);
    ~ScopedShellAlertRunners();
    ScopedShellAlertRunners(const ScopedShellAlertRunners&) = delete;
    ScopedShellAlertRunners& operator=(const ScopedShellAlertRunners&) = delete;

private:
    ShellAlertRunners m_previous;
};

// Plays the failure sound, then shows the error alert.
void showShellError(const QString& informativeText);

} // namespace vq::app
