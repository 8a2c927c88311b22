#pragma once

#include <QString>

#include <functional>

namespace vq::foundation {

// What the permission alert shows; the buttons are "打开系统设置" then "稍后", localised.
struct PermissionAlertContent {
    QString message;
    QString informativeText;
    QString openSettingsButton;
    QString laterButton;
};

enum class PermissionAlertChoice { OpenSettings, Later };

// Shows the alert and returns the user's choice. The default runs a modal QMessageBox;
// tests install their own so nobody has to click.
using PermissionAlertRunner = std::function<PermissionAlertChoice(const PermissionAlertContent&)>;
void setPermissionAlertRunner(PermissionAlertRunner runner); // an empty runner restores the default
PermissionAlertChoice runPermissionAlertBox(const PermissionAlertContent& content);

// The modal alert about a missing permission. When the user chooses to open the settings and
// settingsLink parses as a URL with a scheme, the link is opened through the Workspace service;
// otherwise nothing is opened. Main thread.
void showPermissionAlert(const QString& message, const QString& informativeText, const QString& settingsLink);

} // namespace vq::foundation
