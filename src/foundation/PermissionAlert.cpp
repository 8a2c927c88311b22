/*
 * Asks the user about a missing permission and opens a settings link on request.
 * showPermissionAlert takes the choice from the installed runner or, when that is empty, from the
 * message box, and goes on to the Workspace service only when the choice is to open the settings.
 * The runner lives in one process-wide static, so a replacement holds for the alerts that follow.
 */
#include "foundation/PermissionAlert.h"

#include "foundation/FoundationLog.h"
#include "foundation/Localized.h"
#include "platform/Services.h"
#include "platform/Workspace.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

namespace vq::foundation {

namespace {
PermissionAlertRunner& installedRunner()
{
    static PermissionAlertRunner runner;
    return runner;
}
} // namespace

void setPermissionAlertRunner(PermissionAlertRunner runner)
{
    installedRunner() = std::move(runner);
}

PermissionAlertChoice runPermissionAlertBox(const PermissionAlertContent& content)
{
    QMessageBox box(QMessageBox::Information, content.message, content.message);
    box.setInformativeText(content.informativeText);
    QPushButton* open = box.addButton(content.openSettingsButton, QMessageBox::AcceptRole);
    QPushButton* later = box.addButton(content.laterButton, QMessageBox::RejectRole);
    box.setDefaultButton(open);
    box.setEscapeButton(later);
    // A tray program has no window in front: raise the alert so it is not hidden behind others.
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    // exec() blocks, so the raise is queued and runs inside its event loop, once the box is up.
    // With the box as context, the call is dropped if the box is gone first.
    QTimer::singleShot(0, &box, [&box] {
        box.raise();
        box.activateWindow();
    });
    box.exec();
    // Whatever ends the box other than the open button, Escape included, counts as Later.
    return box.clickedButton() == open ? PermissionAlertChoice::OpenSettings : PermissionAlertChoice::Later;
}

void showPermissionAlert(const QString& message, const QString& informativeText, const QString& settingsLink)
{
    qCWarning(lcFoundation) << "permission alert:" << message << informativeText;
    const PermissionAlertContent content{message, informativeText, localized(QStringLiteral("打开系统设置")),
                                         localized(QStringLiteral("稍后"))};
    const PermissionAlertRunner& runner = installedRunner();
    const PermissionAlertChoice choice = runner ? runner(content) : runPermissionAlertBox(content);
    if (choice != PermissionAlertChoice::OpenSettings) {
        return;
    }
    // Strict mode rejects malformed text instead of repairing it. A bare word such as "settings"
    // parses but has no scheme, so it is only logged.
    const QUrl url(settingsLink, QUrl::StrictMode);
    if (url.isValid() && !url.scheme().isEmpty()) {
        if (!platform::service<platform::Workspace>().openUrl(url)) {
            qCWarning(lcFoundation) << "nothing opened the settings link" << url;
        }
    } else {
        qCWarning(lcFoundation) << "the settings link is not a usable URL:" << settingsLink;
    }
}

} // namespace vq::foundation
