/*
 * Carries out three actions on a save folder: choose, restore and open. The SaveFolderKind
 * argument supplies the key, the resolver and the texts, so one body serves both screenshots and
 * recordings. The folder name in a toast is computed after the preference has changed, so it names
 * the folder now in force.
 */
#include "app/SaveFolderActions.h"

#include "app/SaveFolderChoice.h"
#include "app/ShellAlerts.h"
#include "app/ShellPeers.h"
#include "app/StatusMenu.h"
#include "foundation/Localized.h"
#include "foundation/StandardDefaults.h"
#include "foundation/Weakly.h"
#include "platform/Services.h"
#include "platform/Workspace.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace vq::app {

void SaveFolderActions::chooseSaveFolder(const SaveFolderKind& kind)
{
    m_menu.cancelPendingPresentation();
    auto& preferences = foundation::standardDefaults();
    const QString current = kind.resolver(preferences).toLocalFile();
    // The dialog starts in the current folder, or in its parent when the folder does not exist:
    // with /data/shots missing it starts in /data.
    const QString start = QFileInfo::exists(current) ? current : QFileInfo(current).absolutePath();
    const auto chosen = shellAlertRunners().chooseFolder(foundation::localized(kind.panelTitle),
                                                         foundation::localized(kind.panelMessage),
                                                         foundation::localized("选择"), start);
    // No value and an empty path both leave the stored folder as it was, without a message.
    if (!chosen || chosen->isEmpty()) {
        return;
    }
    const QString error = storeSaveFolder(kind, QUrl::fromLocalFile(*chosen), preferences);
    if (!error.isEmpty()) {
        showShellError(error);
        return;
    }
    m_peers.toast(foundation::localized(kind.chosenToast, {saveFolderName(kind, preferences)}),
                  QStringLiteral("folder.badge.plus"));
}

void SaveFolderActions::restoreSaveFolder(const SaveFolderKind& kind)
{
    auto& preferences = foundation::standardDefaults();
    // No default path is written: once the key is gone, the resolver has no stored choice to
    // follow.
    preferences.remove(kind.key);
    m_peers.toast(foundation::localized(kind.restoredToast, {saveFolderName(kind, preferences)}),
                  QStringLiteral("arrow.uturn.backward"));
}

void SaveFolderActions::openSaveFolder(const SaveFolderKind& kind)
{
    const QString path = ensureSaveFolder(kind, foundation::standardDefaults());
    const QString failure = foundation::localized(kind.openFailure);
    if (path.isEmpty()) {
        showShellError(failure);
        return;
    }
    // Both folders report a file manager that did not open (the screenshot one included). The
    // folder is there: the message says that nothing opened it, not that it must be chosen again.
    platform::service<platform::Workspace>().openUrlReporting(
        QUrl::fromLocalFile(path), foundation::weakly(*this, [path](SaveFolderActions&, bool opened) {
            // The path is captured by value because the answer may come after openSaveFolder has
            // returned; weakly drops the answer when this object is gone by then.
            if (!opened) {
                showShellError(foundation::localized(
                    QStringLiteral("文件夹已就绪，但没有程序能打开它：{0}。请安装文件管理器，或手动打开这个路径。"),
                    {QDir::toNativeSeparators(path)}));
            }
        }));
}

} // namespace vq::app
